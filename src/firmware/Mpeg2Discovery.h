#pragma once

#include <cstdint>

#include "firmware/PictureScan.h"

namespace mirvane {

// Measures the MPEG-2 picture whose sequence header starts at `t` and records
// it in the next table entry: size and frame rate, the end code, whether the
// stream is cut into blocks by gaps (a zero word 5 to 64 bytes before the
// start code) with the block size, the data size, the room behind the stream
// (zeros and 01 B9 pairs) and the firmware's reference record. Writes the
// log lines and the grid row and sets `pos` to where the scan goes on.
Discovery DiscoverMpeg2Picture(PictureScan& scan, int64_t t, int64_t& pos);

}  // namespace mirvane
