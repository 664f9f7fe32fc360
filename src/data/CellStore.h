// The cells of a data set's rows, stored close to their data. A cell is the
// four-byte number of its value in a pool that keeps each distinct value once
// (text, numbers and dates alike), so that a value repeated down a column
// costs its cell only, and a null or empty cell nothing more. A cell read is
// a reference into the pool: it stays valid, and keeps its value, until the
// store is cleared or assigned, whatever is set later. Not thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rt/Variant.h"

namespace data {

class TCellStore {
 public:
  TCellStore();
  // A copy finds its values in its own pool.
  TCellStore(const TCellStore& other);
  TCellStore& operator=(const TCellStore& other);
  TCellStore(TCellStore&&) noexcept = default;
  TCellStore& operator=(TCellStore&&) noexcept = default;

  size_t size() const { return ids_.size(); }
  const rt::Variant& operator[](size_t index) const { return pool_[ids_[index]]; }
  void Set(size_t index, rt::Variant value);
  // Takes `cells` as the store's cells, freeing them as they are read.
  void Assign(std::vector<rt::Variant>&& cells);
  // Adds `count` null cells at the end, or one cell of `value`.
  void AppendNulls(size_t count);
  void Append(rt::Variant value) { ids_.push_back(Intern(std::move(value))); }
  // Gives back the room appended cells left unused.
  void ShrinkToFit() { ids_.shrink_to_fit(); }
  // No cells and an empty pool.
  void Clear();
  // Bytes the cells and the pool take (the pool's distinct values, with
  // their text, and the index that finds them).
  size_t BytesUsed() const;

 private:
  // A pooled value as the index compares it: its kind and its bits (the
  // text of a string, the bytes of a number or date).
  struct TKey {
    rt::Variant::Kind Kind;
    uint64_t Bits;
    std::string_view Text;
    bool operator==(const TKey&) const = default;
  };
  struct TKeyHash {
    size_t operator()(const TKey& key) const;
  };

  uint32_t Intern(rt::Variant&& value);
  static TKey KeyOf(const rt::Variant& value);

  std::vector<uint32_t> ids_;
  std::deque<rt::Variant> pool_;
  std::unordered_map<TKey, uint32_t, TKeyHash> index_;
};

}  // namespace data
