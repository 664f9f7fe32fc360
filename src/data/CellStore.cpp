#include "data/CellStore.h"

#include <bit>
#include <functional>

namespace data {
namespace {

constexpr uint32_t kNull = 0;
constexpr uint32_t kEmpty = 1;

}  // namespace

TCellStore::TCellStore() {
  Clear();
}

TCellStore::TCellStore(const TCellStore& other) : ids_(other.ids_), pool_(other.pool_) {
  for (size_t id = 2; id < pool_.size(); ++id)
    if (pool_[id].kind() != rt::Variant::Kind::Array)
      index_.emplace(KeyOf(pool_[id]), static_cast<uint32_t>(id));
}

TCellStore& TCellStore::operator=(const TCellStore& other) {
  if (this != &other) *this = TCellStore(other);
  return *this;
}

size_t TCellStore::TKeyHash::operator()(const TKey& key) const {
  const size_t text = std::hash<std::string_view>()(key.Text);
  return text ^ (std::hash<uint64_t>()(key.Bits) * 31) ^ static_cast<size_t>(key.Kind);
}

TCellStore::TKey TCellStore::KeyOf(const rt::Variant& value) {
  using K = rt::Variant::Kind;
  switch (value.kind()) {
    case K::Bool:
      return {K::Bool, value.AsBoolean() ? 1u : 0u, {}};
    case K::Int:
      return {K::Int, static_cast<uint64_t>(value.IntRef()), {}};
    case K::Double:
      return {K::Double, std::bit_cast<uint64_t>(value.DoubleRef()), {}};
    case K::Date:
      return {K::Date, std::bit_cast<uint64_t>(value.AsDateTime().Value), {}};
    case K::String:
      return {K::String, 0, value.StringRef()};
    default:
      return {value.kind(), 0, {}};
  }
}

uint32_t TCellStore::Intern(rt::Variant&& value) {
  using K = rt::Variant::Kind;
  if (value.IsNull()) return kNull;
  if (value.IsEmpty()) return kEmpty;
  const bool pooledOnce = value.kind() != K::Array;
  if (pooledOnce) {
    const auto found = index_.find(KeyOf(value));
    if (found != index_.end()) return found->second;
  }
  const auto id = static_cast<uint32_t>(pool_.size());
  // The key's text views the pooled value's own text, which never moves.
  const rt::Variant& pooled = pool_.emplace_back(std::move(value));
  if (pooledOnce) index_.emplace(KeyOf(pooled), id);
  return id;
}

void TCellStore::Set(size_t index, rt::Variant value) {
  ids_[index] = Intern(std::move(value));
}

void TCellStore::Assign(std::vector<rt::Variant>&& cells) {
  Clear();
  ids_.reserve(cells.size());
  for (rt::Variant& cell : cells) ids_.push_back(Intern(std::move(cell)));
  std::vector<rt::Variant>().swap(cells);
}

void TCellStore::AppendNulls(size_t count) {
  ids_.resize(ids_.size() + count, kNull);
}

void TCellStore::Clear() {
  std::vector<uint32_t>().swap(ids_);
  index_ = {};
  pool_.clear();
  pool_.shrink_to_fit();
  pool_.emplace_back(rt::Variant::Null());
  pool_.emplace_back(rt::Variant());
}

size_t TCellStore::BytesUsed() const {
  size_t bytes = ids_.capacity() * sizeof(uint32_t) + pool_.size() * sizeof(rt::Variant);
  for (const rt::Variant& value : pool_)
    if (value.kind() == rt::Variant::Kind::String && value.StringRef().capacity() > 15)
      bytes += value.StringRef().capacity() + 1;
  // A node of the index: the key, the number, the next link and the hash,
  // and its bucket.
  bytes += index_.size() * (sizeof(TKey) + sizeof(uint32_t) + 2 * sizeof(void*)) +
           index_.bucket_count() * sizeof(void*);
  return bytes;
}

}  // namespace data
