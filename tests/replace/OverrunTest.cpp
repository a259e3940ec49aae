// What the size question says lies in the way of a stream too long for its
// place: the records of another picture count where the analysis found them.
#include "replace/Overrun.h"

#include <gtest/gtest.h>

#include <vector>

#include "firmware/FirmwareState.h"

namespace mirvane {
namespace {

// Picture #1: an MPEG-4 chunk at 0x000 whose area ends at 0x080. Picture #2:
// an MPEG-4 chunk at 0x200 (area to 0x400) whose size record was found at
// `size_record`. The 0x108-byte stream written over #1 runs to 0x110.
FirmwareState TwoChunks(uint32_t size_record) {
  FirmwareState state;
  state.PictureCount = 2;
  state.Pictures[0] = {.StreamStart = 0x000, .StreamEnd = 0x070, .AreaEnd = 0x080, .Kind = StreamKind::Mpeg4};
  state.Pictures[1] = {.StreamStart = 0x200, .StreamEnd = 0x3F0, .AreaEnd = 0x400, .Kind = StreamKind::Mpeg4};
  state.Pictures[1].SizeRecordFound = true;
  state.Pictures[1].SizeRecordAddr = size_record;
  return state;
}

TEST(FindOverrun, AnotherPicturesSizeRecordCountsWhereItWasFound) {
  const std::vector<uint8_t> firmware(0x800, 0xFF);
  struct Case {
    uint32_t size_record;
    std::vector<std::string> in_the_way;
  } cases[] = {
      // A moved chunk's record lies before it, here inside the written range.
      {0x100, {"data the analysis does not know", "the pointer records of picture #2"}},
      // A record behind the chunk, at its area's end, is far from the write.
      {0x400, {"data the analysis does not know"}},
  };
  for (const Case& c : cases) {
    const Overrun o = FindOverrun(TwoChunks(c.size_record), 0, Placement::InPlace, 0x78, 0x108, firmware);
    EXPECT_EQ(o.write_end, 0x110);
    EXPECT_EQ(o.in_the_way, c.in_the_way) << "size record at 0x" << std::hex << c.size_record;
  }
}

}  // namespace
}  // namespace mirvane
