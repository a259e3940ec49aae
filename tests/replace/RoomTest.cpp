#include <gtest/gtest.h>

#include "replace/Room.h"

namespace mirvane {
namespace {

PictureRecord Picture(StreamKind kind, uint32_t span, int32_t gap, int32_t block, uint32_t ref) {
  PictureRecord r;
  r.Kind = kind;
  r.StreamStart = 0x1000;
  r.StreamEnd = 0x1000 + span;
  r.GapSize = gap;
  r.BlockSize = block;
  r.RefRecordAddr = ref;
  r.DataSize = 3000;
  r.SpareSize = 500;
  return r;
}

TEST(Room, InPlaceAddsTheSpareOnlyWhenAllowed) {
  const PictureRecord p = Picture(StreamKind::Mpeg2, 3100, 32, 2016, 0x100);
  EXPECT_EQ(RoomInPlace(p, false), 3000);
  EXPECT_EQ(RoomInPlace(p, true), 3500);
}

TEST(Room, MoveIsOfferedForALargerAreaAndAKnownPointer) {
  struct Case {
    int32_t free_size;
    uint32_t ref;
    bool offered;
  } cases[] = {
      {3101, 0x100, true},
      {3100, 0x100, false},   // not larger than the span
      {100000, 0, false},     // the pointer is not known
      {-5, 0x100, false},     // an area used up past its end
  };
  for (const Case& c : cases) {
    FirmwareState state;
    state.FreeSpaceSize = c.free_size;
    EXPECT_EQ(CanMove(state, Picture(StreamKind::Mpeg4, 3100, 0, 0, c.ref)), c.offered) << c.free_size << "/" << c.ref;
  }
}

TEST(Room, MovedRoom) {
  struct Case {
    const char* name;
    PictureRecord picture;
    int32_t free_size;
    int32_t room;
  } cases[] = {
      // S = 4, R = 9,980, then 8,192 in whole sectors, less 5 gaps of 32.
      {"MPEG-2 sectors and gaps", Picture(StreamKind::Mpeg2, 3000, 32, 2016, 1), 10000, 8032},
      {"MPEG-2 without gaps", Picture(StreamKind::Mpeg2, 3000, 0, 3000, 1), 10000, 8192},
      {"MPEG-4 capped", Picture(StreamKind::Mpeg4, 3000, 0, 0, 1), 1 << 20, 65536},
      // The chunk's 8 header bytes and a pad byte stay inside the area.
      {"MPEG-4 small area", Picture(StreamKind::Mpeg4, 3000, 0, 0, 1), 5000, 4991},
      {"MPEG-4 area just above the cap", Picture(StreamKind::Mpeg4, 3000, 0, 0, 1), 65540, 65531},
  };
  for (const Case& c : cases) EXPECT_EQ(MovedRoom(c.picture, c.free_size), c.room) << c.name;
}

}  // namespace
}  // namespace mirvane
