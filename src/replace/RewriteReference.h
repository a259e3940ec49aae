#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/PictureRecord.h"
#include "replace/Placement.h"
#include "replace/WriteStream.h"
#include "replace/WriteTarget.h"

namespace mirvane {

// The unoccupied flash area: where the next moved picture goes.
struct FreeSpace {
  uint32_t Addr = 0;
  int32_t Size = 0;
};

// Brings the firmware's pointers to the picture in line with the stream just
// written, and after a move advances `free_space` to the next multiple of 16
// strictly behind what was written (so moves never overlap).
//
// MPEG-2 moved: a sector table at the table position, one far pointer per
// 2048-byte sector from the area's start (offsets step by 2048 within one
// segment, moving 256 segments on when they leave 16 bits); then the
// reference record: the sector count and a pointer to the table, relative to
// the page of the area's start while the table ends within 64 KiB of it, in
// the plain form otherwise. MPEG-2 in place: nothing.
//
// MPEG-4: the size record at AreaEnd (only where the analysis matched one:
// elsewhere those bytes belong to something else), then, when the pointer is
// known, the chunk pointer at RefRecordAddr in the plain form of the chunk's
// tag. Log lines go to `log`.
void RewriteReference(WriteTarget& target, Placement placement, const PictureRecord& picture,
                      const StreamWritten& written, int32_t flash_segment_base, FreeSpace& free_space,
                      std::vector<std::string>& log);

// The 16-bit sector count of a moved picture. Only a stream accepted beyond
// its room can need more than 65,535 sectors; the count then stays within its
// two bytes at 65,535, and the log says so.
uint16_t FitSectorCount(uint32_t sectors, std::vector<std::string>& log);

// The 5-byte size record of an MPEG-4 chunk of n bytes (tag to even end):
// n div 2048 + 1, two zero bytes, n mod 2048 as 16 bits. A count above 255
// (only for a stream accepted beyond its room) does not fit the first byte:
// it is then written as a 24-bit number over the first three bytes, which is
// how the analysis reads the count back, and the log says so.
std::array<uint8_t, 5> SizeRecordFor(uint32_t n, std::vector<std::string>& log);

}  // namespace mirvane
