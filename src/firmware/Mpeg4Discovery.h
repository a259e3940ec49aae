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

struct LayerSize {
  int32_t width;
  int32_t height;
};

// Width and height from a video object layer header that begins at h[0] with
// its start code 00 00 01 2x, read at the positions the optional fields
// before them leave (marker bits are not checked). Reads at most the first
// 32 bytes of h.
LayerSize ReadLayerSize(const uint8_t* h);

// The number of significant bits of v, at least 1 (25 -> 5, 15 -> 4).
int SignificantBits(uint32_t v);

// n bits at bit position `bit` of the buffer, most significant bit first,
// bit 0 being the top bit of byte 0.
uint32_t ReadBits(const uint8_t* buffer, int bit, int n);

}  // namespace mirvane
