#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "firmware/Mpeg4FileHeader.h"

namespace tools {

// The fixed stream header the firmware tool expects in front of the video
// object: visual object sequence start with profile_and_level_indication F5
// (Advanced Simple @ level 5), then the visual object header of a plain
// video object (no identifier, no signal type). The same bytes the export
// writes in front of an extracted chunk.
inline constexpr const auto& kMpeg4FixedHeader = mirvane::kMpeg4FileHeader;

// The reader of these pictures keeps 64 bytes from the first byte of the video
// object layer start code up to the last byte of the first video object plane
// start code, and looks for that start code at even distances only. So the
// plane start code may begin at most 60 bytes after the layer start code.
inline constexpr std::size_t kMaxPlaneDistance = 60;

// Brings an encoder's elementary stream into the form the firmware tool
// finds again:
// - everything before the video object start code 00 00 01 00 becomes the
//   10 bytes of kMpeg4FixedHeader;
// - when the first video object plane start code 00 00 01 B6 stands at an
//   odd distance from the video object layer start code 00 00 01 2x, one zero
//   byte goes in front of it (zero bytes before a start code are stuffing);
// - the rest stays byte for byte.
// Throws std::runtime_error naming what is missing, or the distance when the
// plane start code lies further than kMaxPlaneDistance from the layer one.
std::vector<uint8_t> NormaliseMpeg4Stream(const std::vector<uint8_t>& stream);

}  // namespace tools
