#include "qpsql/ObjectPool.h"

#include <mutex>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QP_POOL_BYPASS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QP_POOL_BYPASS 1
#endif

namespace qpsql::pool_detail {

namespace {

constexpr std::size_t kBlockBytes = 16 * 1024;

#ifdef QP_POOL_BYPASS
constexpr std::uintptr_t kFirstHead = kNotPooled;
#else
constexpr std::uintptr_t kFirstHead = 0;
#endif

constexpr std::array<std::uintptr_t, kClassCount> FirstHeads() {
  std::array<std::uintptr_t, kClassCount> heads{};
  heads.fill(kFirstHead);
  return heads;
}

// Every block ever carved, kept reachable for the process's life: a slot may
// be in use, or on any thread's free list, until the process ends.
void KeepBlock(void* block) {
  static std::mutex guard;
  static auto* blocks = new std::vector<void*>;
  std::lock_guard<std::mutex> lock(guard);
  blocks->push_back(block);
}

}  // namespace

thread_local constinit std::array<std::uintptr_t, kClassCount> freeLists = FirstHeads();

// Not pooled: the general allocator serves. An empty free list: a new block
// of slots is carved, all but the first linked as the class's free list, and
// the first handed out.
void* AllocateSlow(std::size_t sizeClass, std::size_t size) {
  if (freeLists[sizeClass] == kNotPooled) return ::operator new(size);
  const std::size_t slotBytes = (sizeClass + 1) * kGranule;
  const std::size_t slots = kBlockBytes / slotBytes;
  auto* block = static_cast<char*>(::operator new(slots* slotBytes));
  KeepBlock(block);
  FreeSlot* head = nullptr;
  for (std::size_t i = slots; i-- > 1;) {
    auto* slot = reinterpret_cast<FreeSlot*>(block + i * slotBytes);
    slot->next = head;
    head = slot;
  }
  freeLists[sizeClass] = reinterpret_cast<std::uintptr_t>(head);
  return block;
}

}  // namespace qpsql::pool_detail
