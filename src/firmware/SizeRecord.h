#pragma once

#include <array>
#include <cstdint>

namespace mirvane {

// The firmware's 5-byte size record of an MPEG-4 picture, behind the
// picture's room (its first byte at AreaEnd), for a chunk of n bytes from
// its tag to its even end:
//   bytes 0-2  Count = n div 2048 + 1 (the firmware's own records never need
//              more than byte 0; bytes 1-2 are then 0)
//   bytes 3-4  Remainder = n mod 2048, little-endian
// Count is one more than n / 2048 also when n is a multiple of 2048.
struct SizeRecord {
  uint32_t Count = 0;  // 24 bits
  uint16_t Remainder = 0;
};

inline constexpr int kSizeRecordSize = 5;

inline SizeRecord SizeRecordOf(uint32_t n) { return {n / 2048u + 1u, static_cast<uint16_t>(n % 2048u)}; }

// The chunk length a record gives.
inline uint32_t ChunkLength(const SizeRecord& r) { return (r.Count - 1u) * 2048u + r.Remainder; }

inline std::array<uint8_t, kSizeRecordSize> EncodeSizeRecord(const SizeRecord& r) {
  return {static_cast<uint8_t>(r.Count), static_cast<uint8_t>(r.Count >> 8), static_cast<uint8_t>(r.Count >> 16),
          static_cast<uint8_t>(r.Remainder), static_cast<uint8_t>(r.Remainder >> 8)};
}

// The record in the five bytes at `bytes`.
inline SizeRecord DecodeSizeRecord(const uint8_t* bytes) {
  return {static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
              static_cast<uint32_t>(bytes[2]) << 16,
          static_cast<uint16_t>(bytes[3] | bytes[4] << 8)};
}

// The record's first four bytes read as a little-endian word: what the
// analysis compares behind a chunk of n bytes. Its top byte is n mod 256, so
// it tells the record apart for chunks shorter than 256 x 2048 bytes.
inline uint32_t SizeRecordWord(uint32_t n) {
  const std::array<uint8_t, kSizeRecordSize> b = EncodeSizeRecord(SizeRecordOf(n));
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace mirvane
