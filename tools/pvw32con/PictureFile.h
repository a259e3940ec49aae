#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// The width and height a picture file declares in its header.
struct PictureSize {
  int width = 0;
  int height = 0;
};

// All bytes of the file at `path`, at most `max_bytes` of them. Throws
// std::runtime_error naming the file and the reason when it cannot be opened
// or read, or holds more.
std::vector<uint8_t> ReadPictureFile(const std::string& path, uint64_t max_bytes);

// Whether the bytes begin as a JPEG (FF D8) or as a BMP ("BM").
bool LooksLikeJpeg(const std::vector<uint8_t>& bytes);
bool LooksLikeBmp(const std::vector<uint8_t>& bytes);

// The size in the JPEG's frame header (any SOFn marker), the marker segments
// before it walked by their lengths; nothing when no frame header stands
// before the first scan or the bytes end first.
std::optional<PictureSize> JpegFrameSize(const std::vector<uint8_t>& bytes);

// The size in a BMP's information header (the 12-byte OS/2 form or the
// 40-byte and longer Windows forms; a negative height means rows stored top
// down and counts by its magnitude); nothing when the bytes end first.
std::optional<PictureSize> BmpSize(const std::vector<uint8_t>& bytes);

}  // namespace tools
