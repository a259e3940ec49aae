#pragma once

#include <array>
#include <string>

#include "firmware/PictureRecord.h"

namespace mirvane {

inline constexpr int kGridColumns = 5;

// The five cells of picture row `row` (from 1): the number with "*" when the
// firmware's pointer to the picture is known, the kind, size and frame rate,
// the stream's offset, the data size and the spare size.
std::array<std::string, kGridColumns> GridRow(int row, const PictureRecord& record);

// What the list adds to the kind cell of an old copy, a picture the player
// does not show (Session::old_copies).
inline constexpr const char* kOldCopyNote = "(old copy, not shown by the player)";

}  // namespace mirvane
