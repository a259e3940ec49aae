#include "convert/ReadJpegSize.h"

#include <optional>
#include <vector>

#include "platform/FileIo.h"
#include "platform/IoError.h"

namespace mirvane {
namespace {

// Big-endian 16-bit value at p, or nothing when it passes the end.
std::optional<uint16_t> U16At(const std::vector<uint8_t>& b, size_t p) {
  if (p + 1 >= b.size()) return std::nullopt;
  return static_cast<uint16_t>(b[p] << 8 | b[p + 1]);
}

// The orientation tag (0x0112) of IFD0 in the APP1 segment whose length
// field is at `at` (the segment is b[at, at + length)); nothing when the
// segment is no EXIF segment or has no valid tag.
std::optional<int> ExifOrientation(const std::vector<uint8_t>& b, size_t at, size_t length) {
  const size_t end = std::min(b.size(), at + length);
  const size_t tiff = at + 2 + 6;  // after the length and "Exif\0\0"
  if (tiff + 8 > end) return std::nullopt;
  static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (!std::equal(kExif, kExif + 6, b.begin() + static_cast<std::ptrdiff_t>(at + 2))) return std::nullopt;
  const bool little = b[tiff] == 'I' && b[tiff + 1] == 'I';
  if (!little && !(b[tiff] == 'M' && b[tiff + 1] == 'M')) return std::nullopt;
  const auto u16 = [&](size_t p) -> std::optional<uint32_t> {
    if (p + 2 > end) return std::nullopt;
    return little ? b[p] | b[p + 1] << 8 : b[p] << 8 | b[p + 1];
  };
  const auto u32 = [&](size_t p) -> std::optional<uint32_t> {
    if (p + 4 > end) return std::nullopt;
    return little ? uint32_t{b[p]} | uint32_t{b[p + 1]} << 8 | uint32_t{b[p + 2]} << 16 | uint32_t{b[p + 3]} << 24
                  : uint32_t{b[p]} << 24 | uint32_t{b[p + 1]} << 16 | uint32_t{b[p + 2]} << 8 | uint32_t{b[p + 3]};
  };
  const std::optional<uint32_t> ifd = u32(tiff + 4);
  if (!ifd) return std::nullopt;
  const size_t ifd_at = tiff + *ifd;
  const std::optional<uint32_t> count = u16(ifd_at);
  if (!count) return std::nullopt;
  for (uint32_t k = 0; k < *count; ++k) {
    const size_t entry = ifd_at + 2 + size_t{k} * 12;
    const std::optional<uint32_t> tag = u16(entry);
    if (!tag) return std::nullopt;
    if (*tag != 0x0112) continue;
    const std::optional<uint32_t> value = u16(entry + 8);  // a SHORT stands first in the value field
    if (value && *value >= 1 && *value <= 8) return static_cast<int>(*value);
    return std::nullopt;
  }
  return std::nullopt;
}

bool IsFrameHeader(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

JpegSize WalkMarkers(const std::vector<uint8_t>& b) {
  JpegSize size;
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return {};
  std::optional<uint16_t> length = U16At(b, 4);
  if (!length) return {};
  if (b.size() > 3 && b[2] == 0xFF && b[3] == 0xE1)
    size.Orientation = ExifOrientation(b, 4, *length).value_or(size.Orientation);
  size_t p = 4;
  while (p < b.size()) {
    p += *length;
    if (p >= b.size() || b[p] != 0xFF || p + 1 >= b.size()) return {};
    const uint8_t marker = b[p + 1];
    if (IsFrameHeader(marker)) {
      // C0 baseline, C1 extended sequential, C2 progressive: Huffman-coded
      // and decodable; the others are lossless or arithmetic-coded.
      if (marker > 0xC2) {
        size.Unsupported = true;
        return size;
      }
      std::optional<uint16_t> height = U16At(b, p + 5);
      std::optional<uint16_t> width = U16At(b, p + 7);
      if (!height || !width) return {};
      size.Valid = true;
      size.Width = *width;
      size.Height = *height;
      return size;
    }
    p += 2;
    length = U16At(b, p);
    if (!length) return {};
    if (marker == 0xE1) size.Orientation = ExifOrientation(b, p, *length).value_or(size.Orientation);
  }
  return {};
}

}  // namespace

JpegSize ReadJpegSize(const std::string& path) { return WalkMarkers(ReadWholeFile(path)); }

int ReadJpegOrientation(const std::string& path) {
  try {
    return WalkMarkers(ReadWholeFile(path)).Orientation;
  } catch (const IoError&) {
    return 1;  // the converter reports an unreadable file itself
  }
}

}  // namespace mirvane
