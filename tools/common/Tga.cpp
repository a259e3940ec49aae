#include "common/Tga.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tools {
namespace {

constexpr std::size_t kHeaderSize = 18;

void PutLe16(std::vector<uint8_t>& out, std::size_t at, int value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> EncodeTga(const BgrPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0 || picture.width > 0xFFFF || picture.height > 0xFFFF) {
    throw std::invalid_argument("TGA: picture size " + std::to_string(picture.width) + "x" +
                                std::to_string(picture.height) + " is outside 1..65535");
  }
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  std::vector<uint8_t> out(kHeaderSize + row_bytes * static_cast<std::size_t>(picture.height), 0);
  out[2] = 2;  // uncompressed true-colour
  // Bytes 3..7 (colour map) and 8..11 (x and y origin) stay 0.
  PutLe16(out, 12, picture.width);
  PutLe16(out, 14, picture.height);
  out[16] = 24;  // bits per pixel
  out[17] = 0;   // no alpha bits; bit 5 clear: the first stored row is the bottom one
  uint8_t* to = out.data() + kHeaderSize;
  for (int y = picture.height - 1; y >= 0; --y) {
    const uint8_t* from = picture.pixels + static_cast<std::size_t>(y) * picture.stride;
    to = std::copy(from, from + row_bytes, to);
  }
  return out;
}

}  // namespace tools
