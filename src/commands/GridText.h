#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "firmware/PictureRecord.h"

namespace mirvane {

// The texts of the picture list's cells, as the window's grid, `analyze
// --grid` and the tests show them.

inline constexpr int kGridColumns = 5;

// The five cells of picture row `row` (from 1): the number with "*" when the
// firmware's pointer to the picture is known, the kind, size and frame rate
// (KindCell), the stream's offset, the data size and the spare size.
std::array<std::string, kGridColumns> GridRow(int row, const PictureRecord& record);

// The kind cell: "MPEG2 Video  720x 576, 25.00 fps"; an old copy, a picture
// the player does not show (Session::old_copies), adds "(old copy, not
// shown by the player)".
std::string KindCell(const PictureRecord& record, bool old_copy);

// A frame rate of 29.97 or 25.0 with 2 decimals in width 4.
std::string FrameRateText(double rate);

// A size cell: "N B ( K kB)".
std::string SizeCell(int32_t bytes);

}  // namespace mirvane
