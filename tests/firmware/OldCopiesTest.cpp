// Which pictures are old copies: judged against the firmware's original, a
// picture no pointer leads to any more, where the original had a picture of
// its kind with a pointer or erased flash.

#include "firmware/OldCopies.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

PictureRecord Picture(uint32_t start, StreamKind kind, uint32_t pointer) {
  PictureRecord r;
  r.StreamStart = start;
  r.StreamEnd = start + 0x100;
  r.AreaEnd = r.StreamEnd;
  r.Kind = kind;
  r.RefRecordAddr = pointer;
  return r;
}

FirmwareState WithPictures(std::initializer_list<PictureRecord> pictures) {
  FirmwareState state;
  for (const PictureRecord& p : pictures) state.Pictures[static_cast<size_t>(state.PictureCount++)] = p;
  state.PicturesFound = state.PictureCount > 0;
  return state;
}

TEST(OldCopiesTest, OnlyAPointerlessPictureTheOriginalShowsOrHadErasedIsMarked) {
  constexpr StreamKind m2 = StreamKind::Mpeg2;
  constexpr StreamKind m4 = StreamKind::Mpeg4;
  // The original: an MPEG-2 picture with its pointer at 0x1000, an MPEG-4
  // one with its pointer at 0x3000, a pointerless one at 0x5000, and erased
  // flash from 0x8000 up to 0x9000.
  FirmwareState original = WithPictures({Picture(0x1000, m2, 0x7000), Picture(0x3000, m4, 0x7100),
                                         Picture(0x5000, m2, 0)});
  original.FreeSpaceAddr = 0x8000;
  original.FreeSpaceSize = 0x1000;
  struct Case {
    const char* name;
    PictureRecord now;
    bool old_copy;
  } cases[] = {
      {"left behind by a move", Picture(0x1000, m2, 0), true},
      {"an MPEG-4 picture left behind", Picture(0x3000, m4, 0), true},
      {"still pointed at", Picture(0x1000, m2, 0x7000), false},
      {"pointed at from elsewhere now", Picture(0x1000, m2, 0x7200), false},
      {"another kind where the original's stood", Picture(0x1000, m4, 0), false},
      {"pointerless in the original too", Picture(0x5000, m2, 0), false},
      {"nothing stood there in the original", Picture(0x2000, m2, 0), false},
      {"moved into the erased area earlier, left behind since", Picture(0x8000, m2, 0), true},
      {"the erased area's last byte", Picture(0x8FFF, m4, 0), true},
      {"just past the erased area", Picture(0x9000, m2, 0), false},
      {"moved into the erased area, still pointed at", Picture(0x8800, m2, 0x9100), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's picture among two others that stay as they were.
    const FirmwareState now = WithPictures({Picture(0x500, m2, 0x6000), c.now, Picture(0x5000, m2, 0)});
    const OldCopyMarks marks = OldCopies(now, original);
    EXPECT_EQ(marks[1], c.old_copy);
    EXPECT_FALSE(marks[0]);
    EXPECT_FALSE(marks[2]);
  }
}

TEST(OldCopiesTest, AnOriginalWithoutAnErasedAreaMarksNoPictureAtOffsetZero) {
  // FreeSpaceAddr 0 with size 0 means no area at all, not one at offset 0.
  const FirmwareState original = WithPictures({Picture(0x1000, StreamKind::Mpeg2, 0x7000)});
  const FirmwareState now = WithPictures({Picture(0, StreamKind::Mpeg2, 0)});
  EXPECT_FALSE(OldCopies(now, original)[0]);
}

}  // namespace
}  // namespace mirvane
