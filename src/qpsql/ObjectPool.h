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
// Under AddressSanitizer the pool hands every request to the general
// allocator, so that use after free and leaks stay visible to it.
#pragma once

#include <cstddef>

namespace qpsql {

// Storage of `size` bytes, aligned for any object of that size.
void* PoolAllocate(std::size_t size);
// Gives back storage of PoolAllocate with the same `size`.
void PoolRelease(void* storage, std::size_t size) noexcept;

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
