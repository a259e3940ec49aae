#pragma once

#include <array>
#include <cstdint>

namespace mirvane {

// The firmware's 6-byte record of an MPEG-2 picture, at an even offset
// behind the picture (RefRecordAddr): the picture's number of 2048-byte
// sectors, then a far pointer to its sector table. Both little-endian:
//   bytes 0-1  SectorCount
//   bytes 2-5  TablePointer (offset, then segment; see FarPointer.h)
struct ReferenceRecord {
  uint16_t SectorCount = 0;
  uint32_t TablePointer = 0;
};

inline constexpr int kReferenceRecordSize = 6;

// The count a record holds for a stream from `start` to `end`: one more
// than the whole sectors, also when the length is a multiple of 2048.
inline uint16_t SectorCountFor(uint32_t start, uint32_t end) {
  return static_cast<uint16_t>((end - start) / 2048u + 1u);
}

inline std::array<uint8_t, kReferenceRecordSize> EncodeReferenceRecord(const ReferenceRecord& r) {
  const uint32_t p = r.TablePointer;
  return {static_cast<uint8_t>(r.SectorCount), static_cast<uint8_t>(r.SectorCount >> 8), static_cast<uint8_t>(p),
          static_cast<uint8_t>(p >> 8),        static_cast<uint8_t>(p >> 16),             static_cast<uint8_t>(p >> 24)};
}

// The record in the six bytes at `bytes`.
inline ReferenceRecord DecodeReferenceRecord(const uint8_t* bytes) {
  return {static_cast<uint16_t>(bytes[0] | bytes[1] << 8),
          static_cast<uint32_t>(bytes[2]) | static_cast<uint32_t>(bytes[3]) << 8 |
              static_cast<uint32_t>(bytes[4]) << 16 | static_cast<uint32_t>(bytes[5]) << 24};
}

}  // namespace mirvane
