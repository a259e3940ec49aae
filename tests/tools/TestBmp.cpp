#include "tools/TestBmp.h"

#include <cstddef>

namespace mirvane::test {
namespace {

void Le(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint8_t>& rgb, bool top_down) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b = {'B', 'M'};
  Le(b, static_cast<uint32_t>(54 + stride * height), 4);
  Le(b, 0, 4);
  Le(b, 54, 4);
  Le(b, 40, 4);
  Le(b, static_cast<uint32_t>(width), 4);
  Le(b, static_cast<uint32_t>(top_down ? -height : height), 4);
  Le(b, 1, 2);
  Le(b, 24, 2);
  for (int k = 0; k < 6; ++k) Le(b, 0, 4);
  for (int stored = 0; stored < height; ++stored) {
    const int y = top_down ? stored : height - 1 - stored;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      b.insert(b.end(), {p[2], p[1], p[0]});
    }
    b.resize(b.size() + stride - static_cast<size_t>(width) * 3, 0);
  }
  return b;
}

std::vector<JpegSegment> App9Segments(const std::vector<uint8_t>& b) {
  std::vector<JpegSegment> found;
  for (size_t p = 2; p + 4 <= b.size() && b[p] == 0xFF && b[p + 1] != 0xDA;) {
    const size_t size = 2 + static_cast<size_t>(b[p + 2] << 8 | b[p + 3]);
    if (b[p + 1] == 0xE9) found.push_back({p, size});
    p += size;
  }
  return found;
}

std::vector<uint8_t> WithoutApp9(const std::vector<uint8_t>& jpeg) {
  std::vector<uint8_t> out;
  size_t from = 0;
  for (const JpegSegment& s : App9Segments(jpeg)) {
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(from), jpeg.begin() + static_cast<std::ptrdiff_t>(s.at));
    from = s.at + s.size;
  }
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(from), jpeg.end());
  return out;
}

}  // namespace mirvane::test
