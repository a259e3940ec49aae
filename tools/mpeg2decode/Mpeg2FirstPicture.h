#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mpeg2decode/Tga.h"

namespace tools {

// The first picture of an MPEG-2 video stream, converted to blue-green-red
// pixels at the size the sequence header gives (horizontal_size ×
// vertical_size), rows from the top.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;  // width × height × 3 bytes

  BgrPicture View() const { return {width, height, static_cast<std::size_t>(width) * 3, bgr.data()}; }
};

// Decodes the first picture of `stream`. A stream without a sequence end code
// is decoded all the same (a picture cut out of a firmware has none). Returns
// nothing when no picture can be decoded: no sequence header, no picture, or
// data libmpeg2 does not accept.
std::optional<DecodedPicture> DecodeFirstPicture(const std::vector<uint8_t>& stream);

}  // namespace tools
