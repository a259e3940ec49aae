#pragma once

#include <cstdint>

#include "firmware/FirmwareState.h"

namespace mirvane {

// Stream bytes a picture can take where it lies: its data, plus its spare
// room when the user allows it. Gaps and fill are not counted.
int32_t RoomInPlace(const PictureRecord& picture, bool use_spare);

// Whether the picture may be moved: the unoccupied area (a signed size) is
// larger than the picture's span and the firmware's pointer to the picture
// is known.
bool CanMove(const FirmwareState& state, const PictureRecord& picture);

// Stream bytes the unoccupied area of free_space_size bytes can take.
// MPEG-2: whole 2048-byte sectors after reserving a sector table entry for
// each (and one more), less one gap per block and one in front.
// MPEG-4: at most 65,536, and 9 bytes less than the area, so that the chunk's
// tag, length and the byte completing a last odd pair stay inside it.
int32_t MovedRoom(const PictureRecord& picture, int32_t free_space_size);

}  // namespace mirvane
