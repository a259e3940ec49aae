// The heap of the encoder and the image converter: after the reservation the
// program's next large blocks lie in memory marked for huge pages, from the
// first one on. A test program of its own: the reservation changes the
// process's malloc for good, and the blocks must come from a heap that no
// earlier test has left free blocks in.
#include "common/HugePageHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define MIRVANE_OWN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRVANE_OWN_MALLOC 1
#endif
#endif

namespace tools {
namespace {

// The VmFlags of the mapping of this process that holds [begin, end), or
// "none" when no single mapping holds all of it.
std::string FlagsOfMapping(std::uintptr_t begin, std::uintptr_t end) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t low = 0, high = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (fields >> std::hex >> low >> dash >> high && dash == '-' && line.find(':') > line.find(' ')) {
      inside = low <= begin && end <= high;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "none";
}

bool MarkedForHugePages(const void* block, std::size_t size) {
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  return (" " + FlagsOfMapping(begin, begin + size) + " ").find(" hg ") != std::string::npos;
}

TEST(ReserveHugePageHeap, NextBlocksLieInMemoryMarkedForHugePages) {
#if defined(MIRVANE_OWN_MALLOC)
  GTEST_SKIP() << "AddressSanitizer's malloc takes no settings";
#endif
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no transparent huge pages";
  ReserveHugePageHeap(std::size_t{16} << 20);
  // As the encoder's blocks come: the raw frame, then the pictures. Blocks
  // beyond the old mmap threshold (128 KiB) come from the heap too.
  constexpr std::size_t kSizes[] = {622080, 598016, 151552, 151552, 2494464};
  void* blocks[std::size(kSizes)] = {};
  for (std::size_t i = 0; i < std::size(kSizes); ++i) {
    blocks[i] = std::malloc(kSizes[i]);
    ASSERT_NE(blocks[i], nullptr);
    // A block may begin with a few bytes below the first boundary, where
    // malloc keeps its header: its pages from the next one on count.
    const std::size_t skip = 4096 - reinterpret_cast<std::uintptr_t>(blocks[i]) % 4096;
    EXPECT_TRUE(MarkedForHugePages(static_cast<char*>(blocks[i]) + skip, kSizes[i] - skip))
        << "block " << i << " of " << kSizes[i] << " bytes at " << blocks[i] << ": "
        << FlagsOfMapping(reinterpret_cast<std::uintptr_t>(blocks[i]),
                          reinterpret_cast<std::uintptr_t>(blocks[i]) + kSizes[i]);
  }
  for (void* block : blocks) std::free(block);
}

}  // namespace
}  // namespace tools
