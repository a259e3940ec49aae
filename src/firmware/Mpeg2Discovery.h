#pragma once

#include <cstdint>

#include "firmware/PictureScan.h"

namespace mirvane {

// Measures the MPEG-2 picture whose sequence header starts at `t` and records
// it in the next table entry: size and frame rate, the end code, whether the
// stream is cut into blocks by gaps (a zero word 5 to 64 bytes before the
// start code) with the block size, the data size and the room behind the
// stream (zeros and 01 B9 pairs). Writes the picture's log lines and sets
// `pos` to where the scan goes on. The firmware's reference record is not
// looked up here: the picture is queued in scan.references (only the
// locator's first read, which may fail, is made now) and SearchPictures
// looks up every picture's record at once when the scan is over, then
// reports the pictures (the grid rows) in table order.
Discovery DiscoverMpeg2Picture(PictureScan& scan, int64_t t, int64_t& pos);

}  // namespace mirvane
