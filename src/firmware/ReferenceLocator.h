#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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

// What the locator needs of one MPEG-2 picture, taken when it was found.
struct ReferenceQuery {
  uint32_t start = 0;
  uint32_t end = 0;
  int32_t gap = 0;
  // StreamStart - GapSize of the picture found before it, if any.
  std::optional<uint32_t> previous_page_base;
};

// The record of every picture, the same as looking each one up in turn:
// LocateReference relative to its own page, else relative to the previous
// picture's page, else LocateRewrittenReference. The sector-table searches
// of all pictures share one pass over the file (it ends once every picture's
// own table is found) instead of up to three passes each, so a picture
// without a table costs no pass of its own. Requires the first read of every
// table search (the 4 bytes at `end` rounded down to even) to lie inside the
// file.
std::vector<uint32_t> LocateReferences(const FirmwareState& state, const FirmwareImage& image,
                                       std::span<const ReferenceQuery> queries);

}  // namespace mirvane
