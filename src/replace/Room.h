#pragma once

#include <cstdint>

#include "firmware/FirmwareState.h"

namespace mirvane {

// Stream bytes a picture can take where it lies: its data, plus its spare
// room when the user allows it, and never more than LongestInPlace. Gaps and
// fill are not counted. (The analysis' spare of a fragmented picture whose
// area ends inside a gap counts that gap's bytes as data; laid out, such a
// stream would run past AreaEnd.)
int32_t RoomInPlace(const PictureRecord& picture, bool use_spare);

// The bytes the in-place write lays out from StreamStart for a stream of
// `length` bytes, exactly as WriteStream does, fill not counted. MPEG-2: the
// stream and a gap after every full block that more bytes follow (one block
// when BlockSize is 0); MPEG-4: the chunk's tag and length, the stream and,
// for a swapped chunk of odd length, the byte completing its last pair.
int64_t InPlaceExtent(const PictureRecord& picture, int64_t length);

// The longest stream whose in-place extent ends at AreaEnd or before.
int64_t LongestInPlace(const PictureRecord& picture);

// Where the moved write ends (just past its last byte) for a stream of
// `length` bytes put at `free_space_addr`: MPEG-2 the first gap, the blocks
// and gaps, the fill to the 2048-byte boundary and the sector table behind
// it; MPEG-4 the chunk.
int64_t MovedExtentEnd(const PictureRecord& picture, uint32_t free_space_addr, int64_t length);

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
