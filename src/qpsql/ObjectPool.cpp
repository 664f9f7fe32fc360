#include "qpsql/ObjectPool.h"

#ifndef QP_POOL_BYPASS

#include <mutex>
#include <vector>

namespace qpsql::pool_detail {

namespace {

constexpr std::size_t kBlockBytes = 16 * 1024;

// Every block ever carved, kept reachable for the process's life: a slot may
// be in use, or on any thread's free list, until the process ends.
void KeepBlock(void* block) {
  static std::mutex guard;
  static auto* blocks = new std::vector<void*>;
  std::lock_guard<std::mutex> lock(guard);
  blocks->push_back(block);
}

}  // namespace

thread_local constinit std::array<FreeSlot*, kClassCount> freeLists{};

// Carves a new block of slots of `sizeClass`, links all but the first as the
// class's free list and hands out the first.
void* AllocateFromNewBlock(std::size_t sizeClass) {
  const std::size_t slotBytes = (sizeClass + 1) * kGranule;
  const std::size_t slots = kBlockBytes / slotBytes;
  auto* block = static_cast<char*>(::operator new(slots* slotBytes));
  KeepBlock(block);
  FreeSlot* head = freeLists[sizeClass];
  for (std::size_t i = slots; i-- > 1;) {
    auto* slot = reinterpret_cast<FreeSlot*>(block + i * slotBytes);
    slot->next = head;
    head = slot;
  }
  freeLists[sizeClass] = head;
  return block;
}

}  // namespace qpsql::pool_detail

#endif
