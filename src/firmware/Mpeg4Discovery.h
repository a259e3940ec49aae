#pragma once

#include <cstdint>

#include "firmware/PictureScan.h"

namespace mirvane {

// Tests the window at `p` for an MPEG-4 chunk tag ("00dc", or "00cd" for a
// chunk stored with its 16-bit words byte-swapped) and, for a chunk, records
// the picture: its extent, the header up to the first video object plane
// start code, the size from the video object layer header, the firmware's far
// pointer to the chunk and the size record behind the picture's room.
// Sets `pos` to where the scan goes on for an accepted picture.
Discovery DiscoverMpeg4Picture(PictureScan& scan, int64_t p, int64_t& pos);

// The number of significant bits of v, at least 1 (25 -> 5, 15 -> 4).
int SignificantBits(uint32_t v);

// n bits at bit position `bit` of the buffer, most significant bit first,
// bit 0 being the top bit of byte 0.
uint32_t ReadBits(const uint8_t* buffer, int bit, int n);

}  // namespace mirvane
