#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirvane::test {

// An uncompressed BMP of 24-bit pixels (`rgb`: R, G, B interleaved, rows
// from the top), rows stored bottom up, or top down with a negative height.
std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint8_t>& rgb, bool top_down = false);

// The APP9 segments of a JPEG before its scan: where each begins (its FF) and
// how long it is with its marker.
struct JpegSegment {
  size_t at, size;
};
std::vector<JpegSegment> App9Segments(const std::vector<uint8_t>& jpeg);

// The JPEG without its APP9 segments: what decoders see of it.
std::vector<uint8_t> WithoutApp9(const std::vector<uint8_t>& jpeg);

}  // namespace mirvane::test
