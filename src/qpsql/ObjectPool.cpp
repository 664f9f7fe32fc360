#include "qpsql/ObjectPool.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QP_POOL_BYPASS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QP_POOL_BYPASS 1
#endif

namespace qpsql {

#ifdef QP_POOL_BYPASS

void* PoolAllocate(std::size_t size) {
  return ::operator new(size);
}

void PoolRelease(void* storage, std::size_t) noexcept {
  ::operator delete(storage);
}

#else

namespace {

constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kClassCount = 32;  // slots up to kGranule * kClassCount bytes
constexpr std::size_t kBlockBytes = 16 * 1024;

struct FreeSlot {
  FreeSlot* next;
};

// Every block ever carved, kept reachable for the process's life: a slot may
// be in use, or on any thread's free list, until the process ends.
void KeepBlock(void* block) {
  static std::mutex guard;
  static auto* blocks = new std::vector<void*>;
  std::lock_guard<std::mutex> lock(guard);
  blocks->push_back(block);
}

struct FreeLists {
  std::array<FreeSlot*, kClassCount> heads{};
};

// A new block of slots of `sizeClass`, linked as a free list. Out of line,
// so that taking a slot from a list stays a few instructions.
[[gnu::noinline]] FreeSlot* CarveBlock(std::size_t sizeClass) {
  const std::size_t slotBytes = (sizeClass + 1) * kGranule;
  const std::size_t slots = kBlockBytes / slotBytes;
  auto* block = static_cast<char*>(::operator new(slots* slotBytes));
  KeepBlock(block);
  FreeSlot* head = nullptr;
  for (std::size_t i = slots; i-- > 0;) {
    auto* slot = reinterpret_cast<FreeSlot*>(block + i * slotBytes);
    slot->next = head;
    head = slot;
  }
  return head;
}

thread_local FreeLists freeLists;

std::size_t SizeClass(std::size_t size) {
  return size == 0 ? 0 : (size - 1) / kGranule;
}

}  // namespace

void* PoolAllocate(std::size_t size) {
  const std::size_t sizeClass = SizeClass(size);
  if (sizeClass >= kClassCount) return ::operator new(size);
  FreeSlot** heads = freeLists.heads.data();
  FreeSlot* slot = heads[sizeClass];
  if (!slot) slot = CarveBlock(sizeClass);
  heads[sizeClass] = slot->next;
  return slot;
}

void PoolRelease(void* storage, std::size_t size) noexcept {
  if (!storage) return;
  const std::size_t sizeClass = SizeClass(size);
  if (sizeClass >= kClassCount) {
    ::operator delete(storage);
    return;
  }
  auto* slot = static_cast<FreeSlot*>(storage);
  FreeSlot*& head = freeLists.heads[sizeClass];
  slot->next = head;
  head = slot;
}

#endif

}  // namespace qpsql
