#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirvane {

// Drops the zero-byte stuffing of an MPEG-2 stream: every run of more than
// two 0x00 bytes directly before a 0x01 (a start code with stuffing in front
// of it) keeps only the two zeros the start code needs. Lossless: inside
// coded data a start code prefix cannot occur, so such a run can only be
// stuffing, and a decoder skips it. The firmware's analysis, however, takes a
// long zero run for the gap between two blocks, so a stream written with one
// would be found cut in the wrong places. Returns the number of bytes
// dropped.
size_t DropZeroStuffing(std::vector<uint8_t>& stream);

}  // namespace mirvane
