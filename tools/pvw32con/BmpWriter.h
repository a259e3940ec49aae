#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// A 24-bit uncompressed BMP in memory, laid out as the image library's BMP3
// writer lays it out: the 14-byte file header and the 40-byte information
// header (no resolution given, no palette), then the rows from the bottom up,
// each blue-green-red and padded with zeros to a multiple of 4 bytes. The
// pixels start black; a decoder writes each row in place.
class Bmp24 {
 public:
  Bmp24(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // The 3 × width bytes of row y, counted from the top of the picture.
  uint8_t* Row(int y) { return file_.data() + kHeaderBytes + static_cast<std::size_t>(height_ - 1 - y) * stride_; }
  const std::vector<uint8_t>& File() const { return file_; }

  static constexpr std::size_t kHeaderBytes = 54;

 private:
  int width_;
  int height_;
  std::size_t stride_;
  std::vector<uint8_t> file_;
};

}  // namespace tools
