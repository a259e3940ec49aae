#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// A picture in the form the MPEG encoders take: 8-bit 4:2:0 at video levels
// (BT.601, luma 16..235), chroma sited as MPEG-2 wants it (horizontally on
// the first luma column, vertically between two rows).
struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> y, cb, cr;  // width x height, then (width+1)/2 x (height+1)/2 each
};

}  // namespace tools
