#pragma once

#include <array>
#include <cstdint>

namespace mirvane {

// The 10 bytes in front of the video object layer in an MPEG-4 stream file
// (visual object sequence, profile Advanced Simple @ level 5, visual object):
// what the export writes before a chunk's data and what the encoder leaves
// before the stream a replacement takes. Header-only, so the stand-in encoder
// shares it without linking the analysis.
inline constexpr std::array<uint8_t, 10> kMpeg4FileHeader = {0x00, 0x00, 0x01, 0xB0, 0xF5,
                                                             0x00, 0x00, 0x01, 0xB5, 0x09};

}  // namespace mirvane
