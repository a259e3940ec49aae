#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirvane {

// Drops the long zero-byte stuffing of an MPEG-2 stream: every run of
// kLongZeroRun or more 0x00 bytes directly before a 0x01 (a start code with
// stuffing in front of it) keeps only the two zeros the start code needs.
// Lossless: inside coded data a start code prefix cannot occur, so such a run
// can only be stuffing, and a decoder skips it. The firmware's analysis,
// however, takes four zero 16-bit words for the gap between two blocks, so a
// stream written with such a run would be found cut in the wrong places.
// Shorter runs (encoders write a few zeros before some start codes) cannot be
// taken for a gap and are kept, so the stream stays byte for byte as it came
// wherever it can. Returns the number of bytes dropped.
inline constexpr size_t kLongZeroRun = 8;

size_t DropZeroStuffing(std::vector<uint8_t>& stream);

}  // namespace mirvane
