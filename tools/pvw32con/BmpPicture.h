#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A picture of 8-bit samples, one plane a colour component, rows from the top.
struct RgbPlanes {
  int width = 0;
  int height = 0;
  // width x height each, then the scaler's spare bytes (ScalerSlack.h)
  std::vector<uint8_t> r, g, b;
};

// Decodes the kinds of BMP the first pass writes: uncompressed 24- and
// 32-bit pixels, palette pixels of 1, 4 or 8 bits, the last also
// run-length coded; rows stored bottom up or (a negative height) top down;
// the 12-byte OS/2 information header or the Windows ones of 40 bytes and
// more. `bytes` begins "BM" and its size was checked against the work limits.
// Throws std::runtime_error beginning "`path`: " for another kind of BMP,
// data that ends early or a colour index beyond the palette.
RgbPlanes DecodeBmp(const std::vector<uint8_t>& bytes, const std::string& path);

}  // namespace tools
