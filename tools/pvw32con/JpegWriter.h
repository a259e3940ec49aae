#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// A baseline JPEG of the width x height picture `rgb` (8-bit R, G, B
// interleaved, rows from the top) at `quality` (1..100): three components
// at full resolution (the video conversion that reads the file halves the
// chroma once, with its own siting), libjpeg's accurate integer DCT, its
// standard Huffman tables and a JFIF header. Throws std::runtime_error with
// the library's message when it fails.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality);

}  // namespace tools
