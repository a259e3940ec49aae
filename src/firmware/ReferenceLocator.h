#pragma once

#include <cstdint>

#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareState.h"

namespace mirvane {

// Finds the ReferenceRecord of an MPEG-2 picture: a 16-bit sector count
// ((end - start) div 2048 + 1) followed by a far pointer to the picture's
// sector table, whose first entry points to the picture's first byte
// start - gap in the flash form relative to page pageBase div 256.
//
// First the sector table entry is looked for at even offsets from `end`
// rounded down to even; then the record at offsets from `end` rounded down to
// a multiple of 4, two bytes at a time, six after a count that matched with a
// wrong pointer. Returns the record's offset, or 0 when there is none.
// Throws IoError when the first read of a scan passes the end of the file.
uint32_t LocateReference(const FirmwareState& state, const FirmwareImage& image, uint32_t start,
                         uint32_t end, uint32_t page_base, int32_t gap);

}  // namespace mirvane
