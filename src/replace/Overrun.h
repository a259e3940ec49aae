#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "firmware/FirmwareState.h"
#include "replace/Placement.h"

namespace mirvane {

// What the write of a stream longer than its room would cover beyond the
// place it was given: the picture's area in place (up to AreaEnd), the
// unoccupied area when moved.
struct Overrun {
  int64_t beyond_room = 0;  // stream bytes more than the room
  int64_t area_end = 0;     // where the place ends
  int64_t write_end = 0;    // where the write would end; at most area_end when it stays inside
  int64_t past_file = 0;    // bytes the write would need past the end of the file
  // What the analysis knows in [area_end, write_end), in the order met:
  // "picture #N", "the pointer records of picture #N", "the erased area",
  // "data the analysis does not know".
  std::vector<std::string> in_the_way;
};

// `firmware` is the firmware in normalised byte order (the records of
// MPEG-2 pictures are read from it to find their sector tables); `selected`
// indexes the picture being replaced.
Overrun FindOverrun(const FirmwareState& state, int selected, Placement placement, int32_t room, int64_t length,
                    std::span<const uint8_t> firmware);

// The second paragraph of the size question: how far the stream passes its
// room and what lies there.
std::string DescribeOverrun(const Overrun& overrun, Placement placement, int32_t room);

}  // namespace mirvane
