#pragma once

#include <cstdint>
#include <span>

#include "firmware/PictureRecord.h"
#include "replace/Placement.h"
#include "replace/WriteTarget.h"

namespace mirvane {

// What the stream write leaves for the pointer rewrite.
struct StreamWritten {
  uint32_t TablePosition = 0;  // MPEG-2 moved: a multiple of 2048 bytes past the area's start
  uint32_t ChunkEnd = 0;       // MPEG-4: just past the last chunk byte written
  uint32_t Length = 0;         // MPEG-4: the stream length
  // Where the analysis will find the picture now: its StreamStart and
  // StreamEnd (past the last stream byte; a chunk's even end).
  uint32_t StreamStart = 0;
  uint32_t StreamEnd = 0;
};

// Writes the stream in the picture's own layout.
//
// MPEG-2: blocks of BlockSize stream bytes, each after a copy of the first
// gap (GapSize bytes of GapBytes); in place the gap before the first block is
// the old one and stays, moved it is written first at free_space_addr. No gap
// follows the last block. Then a fill of up to two 0x00 bytes and 01 B9
// pairs: in place up to AreaEnd (possibly ending on a single 0x01), moved up
// to the next 2048-byte boundary counted from free_space_addr, which becomes
// the table position. A fragmented picture whose block size the analysis
// could not find (BlockSize 0) had its whole stream in one block: the new
// stream is written as one block too, so it ends where its bytes end.
//
// MPEG-4: the chunk "00dc" (or, for a swapped chunk, "00cd" with every pair
// of bytes exchanged, an odd last byte paired with a leading 0x00). In place
// the old tag stays and 0x00 bytes fill up to AreaEnd; moved the tag is
// written at free_space_addr and nothing follows the chunk.
StreamWritten WriteStream(WriteTarget& target, std::span<const uint8_t> stream, Placement placement,
                          const PictureRecord& picture, uint32_t free_space_addr);

}  // namespace mirvane
