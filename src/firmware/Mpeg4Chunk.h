#pragma once

#include <array>
#include <cstdint>

namespace mirvane {

// The 8 bytes in front of an MPEG-4 picture's stream data: the tag and the
// stream length s. A swapped chunk holds every 16-bit word of itself with
// its two bytes exchanged, counting words from the tag:
//                natural "00dc"          swapped "00cd"
//   bytes 0-3    30 30 64 63             30 30 63 64
//   bytes 4-7    s0 s1 s2 s3             s1 s0 s3 s2      (s0 the low byte)
// The stream data follows; the chunk ends at an even offset (a fill byte
// after an odd length).
inline constexpr std::array<uint8_t, 4> kNaturalChunkTag = {0x30, 0x30, 0x64, 0x63};  // "00dc"
inline constexpr std::array<uint8_t, 4> kSwappedChunkTag = {0x30, 0x30, 0x63, 0x64};  // "00cd"

inline std::array<uint8_t, 4> EncodeChunkLength(uint32_t s, bool swapped) {
  const uint8_t b0 = static_cast<uint8_t>(s), b1 = static_cast<uint8_t>(s >> 8), b2 = static_cast<uint8_t>(s >> 16),
                b3 = static_cast<uint8_t>(s >> 24);
  if (swapped) return {b1, b0, b3, b2};
  return {b0, b1, b2, b3};
}

// The length in the four bytes at `bytes` (the chunk's bytes 4-7).
inline uint32_t DecodeChunkLength(const uint8_t* bytes, bool swapped) {
  const uint32_t s0 = bytes[0], s1 = bytes[1], s2 = bytes[2], s3 = bytes[3];
  return swapped ? (s1 | s0 << 8 | s3 << 16 | s2 << 24) : (s0 | s1 << 8 | s2 << 16 | s3 << 24);
}

}  // namespace mirvane
