#include "common/HugePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tools {
namespace {

// The transparent huge page size of x86-64 (and of arm64 with 4 KiB pages).
// A wrong guess costs only the advice on a range smaller than it could be.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// glibc's largest mmap threshold on 64-bit systems (HEAP_MAX_SIZE / 2).
constexpr int kLargestHeapBlock = 32 << 20;

// Freed memory beyond this at the heap's top goes back to the system; the
// reserve must stay, so this lies above any reserve.
constexpr int kTrimThreshold = 1 << 30;

// Leaves room below the boundary for malloc's own header of the next block.
constexpr std::size_t kHeadSlack = 64;

// The head block, held for the program's life (reachable for leak checkers).
// Nothing reads it: volatile keeps the compiler from dropping the allocation.
void* volatile head_block = nullptr;

}  // namespace

void ReserveHugePageHeap(std::size_t bytes) {
  if (mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) != 1) return;
  if (mallopt(M_TRIM_THRESHOLD, kTrimThreshold) != 1) return;
  // One block from the heap covers the reserve plus the part before its first
  // huge page boundary; freed untouched, it becomes the heap's top, from which
  // the program's later blocks are cut in address order.
  const std::size_t size = std::min(bytes + kHugePage, static_cast<std::size_t>(kLargestHeapBlock) - kHugePage);
  void* const block = std::malloc(size);
  if (block == nullptr) return;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
  // Advice only: a kernel without transparent huge pages refuses it and the
  // pages stay 4 KiB ones.
  if (last <= first) {
    std::free(block);
    return;
  }
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  std::free(block);
  // The next blocks would be cut from the head below the first boundary, in
  // 4 KiB pages, and the first of them would straddle it. A block a little
  // shorter than the head, kept and never touched, makes them start at the
  // boundary instead; a head too short to hold one leaves the next block at
  // most a few bytes below it.
  const std::size_t head = first - start;
  if (head > 2 * kHeadSlack) head_block = std::malloc(head - kHeadSlack);
}

}  // namespace tools
