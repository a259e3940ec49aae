#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/DecodedPicture.h"

namespace tools {

// Largest width or height accepted from a video object layer. The firmware's
// pictures are television frames; the bound keeps a hostile header from
// making the decoder allocate gigabytes.
inline constexpr int kMaxMpeg4Side = 4096;

// Decodes the first video object plane of an MPEG-4 Part 2 elementary stream
// (visual object sequence and video object headers optional, a video object
// layer required before the plane) with libxvidcore. Returns nothing when no
// picture can be decoded: no layer header, a size of 0 or above
// kMaxMpeg4Side, no plane, or data the decoder refuses.
std::optional<DecodedPicture> DecodeFirstMpeg4Picture(const std::vector<uint8_t>& stream);

}  // namespace tools
