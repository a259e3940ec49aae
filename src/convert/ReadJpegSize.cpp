#include "convert/ReadJpegSize.h"

#include <optional>
#include <vector>

#include "platform/FileIo.h"

namespace mirvane {
namespace {

// Big-endian 16-bit value at p, or nothing when it passes the end.
std::optional<uint16_t> U16At(const std::vector<uint8_t>& b, size_t p) {
  if (p + 1 >= b.size()) return std::nullopt;
  return static_cast<uint16_t>(b[p] << 8 | b[p + 1]);
}

}  // namespace

JpegSize ReadJpegSize(const std::string& path) {
  const std::vector<uint8_t> b = ReadWholeFile(path);
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return {};
  std::optional<uint16_t> length = U16At(b, 4);
  if (!length) return {};
  size_t p = 4;
  while (p < b.size()) {
    p += *length;
    if (p >= b.size() || b[p] != 0xFF || p + 1 >= b.size()) return {};
    if (b[p + 1] == 0xC0) {
      std::optional<uint16_t> height = U16At(b, p + 5);
      std::optional<uint16_t> width = U16At(b, p + 7);
      if (!height || !width) return {};
      return {true, *width, *height};
    }
    p += 2;
    length = U16At(b, p);
    if (!length) return {};
  }
  return {};
}

}  // namespace mirvane
