#pragma once

#include <cstdint>

#include "firmware/FirmwareState.h"

namespace mirvane {

// The firmware's 32-bit segment:offset pointer: high 16 bits the segment,
// low 16 bits the offset, one segment unit is 256 bytes. All arithmetic is
// unsigned 32-bit, exactly as the firmware's own tables were built, so an
// offset part that leaves 16 bits spills into the segment through the "or".

// Flash form of X relative to page q.
inline uint32_t FlashPointer(uint32_t x, uint32_t page, int32_t flash_segment_base) {
  return (((x / 256u) - page) * 256u | (x % 256u)) |
         ((page + static_cast<uint32_t>(flash_segment_base)) * 65536u);
}

// Plain form of X: segment (X div 256) + base, offset X mod 256.
inline uint32_t PlainPointer(uint32_t x, int32_t flash_segment_base) {
  return FlashPointer(x, x / 256u, flash_segment_base);
}

// Region form: segment RegionSegment, offset X - RegionPage * 256.
inline uint32_t RegionPointer(uint32_t x, const FirmwareState& state) {
  return static_cast<uint32_t>(state.RegionSegment) << 16 |
         ((x - state.RegionPage * 256u) & 0xFFFFu);
}

inline bool InRegion(uint32_t x, const FirmwareState& state) {
  const uint32_t begin = state.RegionPage * 256u;
  return begin <= x && x <= begin + state.RegionLength;
}

}  // namespace mirvane
