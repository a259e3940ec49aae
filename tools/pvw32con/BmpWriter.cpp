#include "pvw32con/BmpWriter.h"

namespace tools {
namespace {

void PutLe(std::vector<uint8_t>& b, std::size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

Bmp24::Bmp24(int width, int height)
    : width_(width), height_(height), stride_((static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}) {
  const std::size_t pixels = stride_ * static_cast<std::size_t>(height);
  file_.assign(kHeaderBytes + pixels, 0);
  file_[0] = 'B';
  file_[1] = 'M';
  PutLe(file_, 2, static_cast<uint32_t>(file_.size()), 4);
  PutLe(file_, 10, kHeaderBytes, 4);  // where the pixels begin
  PutLe(file_, 14, 40, 4);            // the information header's size
  PutLe(file_, 18, static_cast<uint32_t>(width), 4);
  PutLe(file_, 22, static_cast<uint32_t>(height), 4);  // positive: rows from the bottom up
  PutLe(file_, 26, 1, 2);                              // one plane
  PutLe(file_, 28, 24, 2);                             // bits a pixel; compression 0: none
  PutLe(file_, 34, static_cast<uint32_t>(pixels), 4);
}

}  // namespace tools
