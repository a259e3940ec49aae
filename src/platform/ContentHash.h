#pragma once

#include <cstdint>
#include <span>

namespace mirvane {

// A 64-bit hash of the bytes (the XXH64 function, seed 0). It only tells
// whether a file's content changed since it was read; it is no protection
// against someone who wants two files to collide.
uint64_t ContentHash(std::span<const uint8_t> bytes);

}  // namespace mirvane
