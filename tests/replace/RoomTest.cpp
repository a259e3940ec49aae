#include <gtest/gtest.h>

#include "replace/Room.h"

namespace mirvane {
namespace {

PictureRecord Picture(StreamKind kind, uint32_t span, int32_t gap, int32_t block, uint32_t ref) {
  PictureRecord r;
  r.Kind = kind;
  r.StreamStart = 0x1000;
  r.StreamEnd = 0x1000 + span;
  r.AreaEnd = r.StreamEnd + 600;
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

TEST(Room, InPlaceTheRoomIsWhatTheWriteCanLayOutBeforeTheAreaEnd) {
  // Every layout, every area length up to three periods: LongestInPlace is
  // the longest stream whose extent, as WriteStream lays it out, ends at
  // AreaEnd or before.
  struct Layout {
    StreamKind kind;
    int32_t gap, block;
    bool swapped;
  } layouts[] = {
      {StreamKind::Mpeg2, 32, 2016, false}, {StreamKind::Mpeg2, 3, 4, false}, {StreamKind::Mpeg2, 0, 0, false},
      {StreamKind::Mpeg2, 5, 0, false},     {StreamKind::Mpeg4, 0, 0, false}, {StreamKind::Mpeg4, 0, 0, true},
  };
  for (const Layout& l : layouts) {
    const int64_t period = l.block + l.gap > 0 ? l.block + l.gap : 7;
    for (int64_t area = 0; area <= 3 * period + 2; area += period > 100 ? 13 : 1) {
      PictureRecord p = Picture(l.kind, 0, l.gap, l.block, 0);
      p.ChunkSwapped = l.swapped;
      p.AreaEnd = p.StreamStart + static_cast<uint32_t>(area);
      const int64_t longest = LongestInPlace(p);
      SCOPED_TRACE("gap " + std::to_string(l.gap) + ", block " + std::to_string(l.block) + ", area " +
                   std::to_string(area));
      if (longest > 0) {
        EXPECT_LE(InPlaceExtent(p, longest), area);
      }
      EXPECT_GT(InPlaceExtent(p, longest + 1), area);
      if (l.swapped && longest + 2 <= area) {
        EXPECT_GT(InPlaceExtent(p, longest + 2), area);
      }
    }
  }
}

TEST(Room, TheAnalysisSpareIsCutWhereTheAreaEndsInsideAGap) {
  // Blocks of 2016 behind 32-byte gaps; the area ends 20 bytes into the
  // third gap (6132 bytes from the start). The analysis' 5000 + 1066 counts
  // 18 gap bytes as data: the write can lay out 6048.
  PictureRecord p = Picture(StreamKind::Mpeg2, 5064, 32, 2016, 0);
  p.DataSize = 5000;
  p.SpareSize = 1066;
  p.AreaEnd = p.StreamStart + 6132;
  EXPECT_EQ(LongestInPlace(p), 6048);
  EXPECT_EQ(RoomInPlace(p, true), 6048);
  EXPECT_EQ(RoomInPlace(p, false), 5000);
  EXPECT_EQ(InPlaceExtent(p, 6048), 6112);  // two gaps, the third block full
  EXPECT_EQ(InPlaceExtent(p, 6049), 6145);  // one more gap and byte
}

TEST(Room, MovedExtentEndsWithTheSectorTable) {
  // Gap, stream and gaps, the fill to the sector, one table entry a sector.
  PictureRecord p = Picture(StreamKind::Mpeg2, 0, 32, 2016, 0);
  EXPECT_EQ(MovedExtentEnd(p, 0x2030, 5000), 0x2030 + 3 * 2048 + 12);
  EXPECT_EQ(MovedExtentEnd(p, 0x2030, 2016), 0x2030 + 2048 + 4);
  EXPECT_EQ(MovedExtentEnd(p, 0x2030, 2017), 0x2030 + 2 * 2048 + 8);
  PictureRecord chunk = Picture(StreamKind::Mpeg4, 0, 0, 0, 0);
  chunk.ChunkSwapped = true;
  EXPECT_EQ(MovedExtentEnd(chunk, 0x100, 5001), 0x100 + 8 + 5002);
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
