#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/Tga.h"

namespace tools {

// The first picture of a video stream, converted to blue-green-red pixels at
// the size the stream's header gives, rows from the top.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;  // width × height × 3 bytes

  BgrPicture View() const { return {width, height, static_cast<std::size_t>(width) * 3, bgr.data()}; }
};

}  // namespace tools
