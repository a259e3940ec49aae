#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace mirvane {

// The most pixels a preview reads: 4096 x 4096, far above any picture a DVD
// player shows. The reader's memory stays within about 7 bytes a pixel of
// this (the decoded picture and the preview's copy), however large a size a
// file declares.
inline constexpr uint64_t kMaxTgaPixels = uint64_t{4096} * 4096;

// What the 18-byte header of a TGA file declares.
struct TgaHeader {
  int width = 0;
  int height = 0;
  // The fewest bytes a file with this header holds: header, identification
  // field, colour map, and the pixels (for run-length data, one packet of
  // 128 pixels per 1 + pixel-size bytes).
  uint64_t least_file_size = 0;
};

// The header of `file` when it is one of the kinds the preview reads
// (colour-mapped, true-colour or grey, plain or run-length encoded, at the
// depths those kinds allow), declares at most kMaxTgaPixels, and the file is
// long enough for every pixel it declares. Nothing otherwise. Reading the header first means a reader
// never allocates for a picture its input cannot hold.
std::optional<TgaHeader> CheckTgaHeader(const std::vector<uint8_t>& file);

}  // namespace mirvane
