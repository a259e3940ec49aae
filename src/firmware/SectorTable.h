#pragma once

#include <cstdint>
#include <vector>

#include "firmware/FarPointer.h"
#include "firmware/FirmwareState.h"

namespace mirvane {

// An MPEG-2 picture's sector table: one 4-byte far pointer per 2048-byte
// sector of the picture, in ascending order, the first to the picture's
// first byte (its first gap, or its sequence header when it has none). The
// reference record gives the count and points to the first entry.

// The table a move writes for n sectors from `first`: entry 0 in the plain
// form of `first`; each further one 2048 bytes on in the same segment until
// the offset would leave 16 bits, then 256 segment units (64 KiB) on.
inline std::vector<uint32_t> EncodeSectorTable(uint32_t first, uint32_t n, int32_t flash_segment_base) {
  std::vector<uint32_t> entries;
  entries.reserve(n);
  uint32_t segment = (first / 256 + static_cast<uint32_t>(flash_segment_base)) & 0xFFFF;
  uint32_t offset = first % 256;
  for (uint32_t k = 0; k < n; ++k) {
    entries.push_back(segment << 16 | offset);
    offset += 2048;
    if (offset >= 0x10000) {
      segment = (segment + 256) & 0xFFFF;
      offset -= 0x10000;
    }
  }
  return entries;
}

// The flash offsets that the n entries stored at `bytes` name.
inline std::vector<uint32_t> DecodeSectorTable(const uint8_t* bytes, uint32_t n, const FirmwareState& state) {
  std::vector<uint32_t> sectors;
  sectors.reserve(n);
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* p = bytes + 4 * k;
    const uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    sectors.push_back(DecodeFarPointer(value, state));
  }
  return sectors;
}

}  // namespace mirvane
