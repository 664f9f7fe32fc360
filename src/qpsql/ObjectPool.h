// Storage for the parser's small, numerous objects: token objects, list
// nodes, listener records and the list objects of a parsed statement
// (windows, bookmarks, clause parts). A parse creates and frees thousands of
// them; taking their storage from a free list of same-sized slots makes
// creation and release a few instructions each instead of a trip through the
// general allocator.
//
// Ownership does not change: an object is still created with new (or Make)
// and freed by whoever owns it with delete; only where its bytes come from
// differs. Each thread keeps its own free lists, so no lock is taken; an
// object may be freed on another thread than the one that created it (its
// slot then serves that thread). Slots are carved from blocks that stay with
// the process and are reused by later statements, so the memory of the
// largest statement parsed stays reserved.
//
// Where the pool itself is built under AddressSanitizer it hands every
// request to the general allocator, so that use after free and leaks stay
// visible to it. The pool's own file decides, so every file agrees on it
// however that file is built (a fuzz target built with the sanitizer links a
// library built without).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

namespace qpsql {

namespace pool_detail {

constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kClassCount = 32;  // slots up to kGranule * kClassCount bytes

struct FreeSlot {
  FreeSlot* next;
};

// A free list's head: the address of its first slot, 0 when it is empty,
// or kNotPooled in every class when the pool hands requests on.
constexpr std::uintptr_t kNotPooled = 1;

// This thread's free lists, one per size class. Constant-initialised, so
// that reaching them from any file takes no initialisation check.
extern thread_local constinit std::array<std::uintptr_t, kClassCount> freeLists;

// PoolAllocate when the class's free list is empty or not pooled.
void* AllocateSlow(std::size_t sizeClass, std::size_t size);

constexpr std::size_t SizeClass(std::size_t size) {
  return size == 0 ? 0 : (size - 1) / kGranule;
}

}  // namespace pool_detail

// Storage of `size` bytes, aligned for any object of that size. Inline, as
// every node and record of a parse comes from here: with the size known where
// it is called, taking a slot is a load and a store.
inline void* PoolAllocate(std::size_t size) {
  const std::size_t sizeClass = pool_detail::SizeClass(size);
  if (sizeClass >= pool_detail::kClassCount) return ::operator new(size);
  std::uintptr_t& head = pool_detail::freeLists[sizeClass];
  if (head <= pool_detail::kNotPooled) return pool_detail::AllocateSlow(sizeClass, size);
  auto* slot = reinterpret_cast<pool_detail::FreeSlot*>(head);
  head = reinterpret_cast<std::uintptr_t>(slot->next);
  return slot;
}

// Gives back storage of PoolAllocate with the same `size`.
inline void PoolRelease(void* storage, std::size_t size) noexcept {
  if (!storage) return;
  const std::size_t sizeClass = pool_detail::SizeClass(size);
  std::uintptr_t* head =
      sizeClass < pool_detail::kClassCount ? &pool_detail::freeLists[sizeClass] : nullptr;
  if (!head || *head == pool_detail::kNotPooled) {
    ::operator delete(storage);
    return;
  }
  auto* slot = static_cast<pool_detail::FreeSlot*>(storage);
  slot->next = reinterpret_cast<pool_detail::FreeSlot*>(*head);
  *head = reinterpret_cast<std::uintptr_t>(slot);
}

// A base that makes a class's new and delete use the pool. A class with a
// virtual destructor passes the size of the most derived class to delete, so
// the whole tree below it is served.
struct TqpPooled {
  static void* operator new(std::size_t size) { return PoolAllocate(size); }
  static void operator delete(void* storage, std::size_t size) noexcept {
    PoolRelease(storage, size);
  }
};

}  // namespace qpsql
