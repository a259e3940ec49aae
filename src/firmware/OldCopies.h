#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "firmware/FirmwareState.h"

namespace mirvane {

// Which pictures of the firmware, by table index, are old copies.
using OldCopyMarks = std::array<bool, kPictureTableSize>;

// The analysis of an earlier version of the firmware analysed in `now` (its
// original, as a file holds it: a byte-swapped dump is normalised first), in
// memory and reported to nobody, as a replacement checks its new bytes
// (AnalyseBytes). Throws IoError (or its FirmwareFormatError) where the bytes
// do not hold a firmware.
FirmwareState AnalyseEarlierVersion(const FirmwareState& now, std::vector<uint8_t> file_bytes);

// The pictures of `now` that the player no longer shows, judged against the
// version `original` that `now` was made from: a picture P is an old copy
// exactly when no pointer of `now` leads to it and, in `original`, either a
// picture of P's kind stood at P's StreamStart with a pointer leading to it
// (a move left it behind), or P's StreamStart lay in the unoccupied area (a
// picture moved there earlier, left behind by a later move). Every other
// picture, a pointerless one the original has too among them, is not marked:
// nothing says the player does not show it.
OldCopyMarks OldCopies(const FirmwareState& now, const FirmwareState& original);

}  // namespace mirvane
