#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// For a file that begins as a JPEG (FF D8): whether its compressed data ends
// with the end-of-image marker FF D9 somewhere behind the first start of scan
// (FF DA), the marker segments before it walked by their lengths. A JPEG cut
// short lacks it, and the decoder would otherwise fill the whole declared
// picture with grey first, however large the header says it is. Files that do
// not begin with FF D8 are not JPEGs and pass.
bool JpegEndsWhole(const std::vector<uint8_t>& bytes);

}  // namespace tools
