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

// The record of a picture that a replacement rewrote, for when LocateReference
// found none: in place the record keeps the count of the stream it replaced,
// and a moved picture's record may lie before it. Finds the picture's sector
// table as LocateReference does (relative to the picture's own page), then a
// record pointing to it: behind the picture with any count, or before it with
// the count of the table's position when the picture and its table lie as a
// move writes them. Reads nothing past the end of the file; 0 when none.
uint32_t LocateRewrittenReference(const FirmwareState& state, const FirmwareImage& image, uint32_t start,
                                  uint32_t end, int32_t gap);

}  // namespace mirvane
