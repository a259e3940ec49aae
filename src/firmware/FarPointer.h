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

// The flash offset a stored pointer names (the value read little-endian:
// bytes 0-1 the offset, 2-3 the segment). A pointer whose segment is the
// region's, in a firmware that has a region, is in the region form:
// RegionPage * 256 + offset. Any other is in the flash form:
// (segment - FlashSegmentBase) * 256 + offset, the segments taken modulo
// 65,536. Inverts PlainPointer and RegionPointer, and FlashPointer wherever
// its offset part stays within 16 bits.
inline uint32_t DecodeFarPointer(uint32_t pointer, const FirmwareState& state) {
  const uint32_t offset = pointer & 0xFFFFu;
  const uint32_t segment = pointer >> 16;
  if (state.RegionLength > 0 && segment == state.RegionSegment) return state.RegionPage * 256u + offset;
  const uint32_t pages = (segment - static_cast<uint32_t>(state.FlashSegmentBase)) & 0xFFFFu;
  return pages * 256u + offset;
}

}  // namespace mirvane
