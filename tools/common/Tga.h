#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// A picture of 3-byte pixels in the order blue, green, red, rows from the
// top, each row `stride` bytes apart (stride >= 3 × width).
struct BgrPicture {
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
  const uint8_t* pixels = nullptr;
};

// The picture as an uncompressed true-colour Truevision TGA file (image type
// 2, 24 bits per pixel, no colour map, no identification field), rows stored
// from the bottom up as the standard origin wants.
std::vector<uint8_t> EncodeTga(const BgrPicture& picture);

}  // namespace tools
