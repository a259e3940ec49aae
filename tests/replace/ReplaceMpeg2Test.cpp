// Replace Image on composed firmware with MPEG-2 pictures and real streams;
// every result is compared with an independent composition of the expected
// bytes and analysed again.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "firmware/FirmwareImage.h"
#include "platform/FileIo.h"
#include "support/SyntheticStreams.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;


class ReplaceMpeg2Test : public ReplaceTest {};

TEST_F(ReplaceMpeg2Test, InPlaceWithAndWithoutTheSpare) {
  // Row 2: the NTSC picture, 28,283 bytes and 6,000 of spare; the PAL stream
  // has 32,800 bytes, so it fits only with the spare.
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes pal = ReadTestData("pal_720x576.m2v");

  Load("fw.bin", f.fw.bytes(), 2);
  Choose("new.m2v", pal);
  session.options.use_spare = false;
  EXPECT_EQ(Replace(false, false), ReplaceOutcome::NoResult);
  EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
  // A PAL stream for an NTSC picture: the format question comes first.
  const std::string format_line = "This video stream is 720x576, 25.00 fps; the original picture is 720x480, 29.97 fps.";
  EXPECT_THAT(ui.log,
              ElementsAre(format_line, "This video larger then free space in the flash...", "Nothing was written."));
  ASSERT_EQ(ui.questions.size(), 3u);
  EXPECT_EQ(ui.questions[0].caption, "Move picture?");
  EXPECT_EQ(ui.questions[0].text,
            "This image can be moved into unoccupied place in the flash.\rThis can improve picture quality. "
            "Do You want to proceed?");
  EXPECT_EQ(ui.questions[1].caption, "Confirmation");
  // The second paragraph tells what lies in the way: here only the
  // picture's own spare, which the user left out.
  EXPECT_EQ(ui.questions[1].text,
            "This video stream's size or frame rate differs from the original!\rThe player may show it wrongly or not at "
            "all. Do you want to proceed?");
  EXPECT_EQ(ui.questions[2].caption, "Confirmation");
  EXPECT_EQ(ui.questions[2].text,
            "This videostream size larger then original!\rReplacing may be harmful. Do You want to proceed?\r\r"
            "The stream is 4517 bytes longer than the room of 28283 bytes; it still ends inside the picture's area, "
            "in its spare space.");
  EXPECT_TRUE(ui.questions[0].default_yes);
  EXPECT_FALSE(ui.questions[1].default_yes);
  EXPECT_FALSE(ui.questions[2].default_yes);
  EXPECT_TRUE(ui.messages.empty());

  session.options.use_spare = true;
  EXPECT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
  Bytes expected = f.fw.bytes();
  ExpectMpeg2Write(expected, f.ntsc.stream_start, false, {}, 0, pal, f.ntsc.area_end);
  EXPECT_EQ(FirmwareBytes(), expected);
  EXPECT_THAT(ui.log, ElementsAre(format_line, kReplacing, kCompleted, Kept("fw.bin"), kAllDone));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "Completed!");
  const std::string where = "Analysed again: the new picture is picture 2, at 0x00080000 (32800 bytes), as written.";
  const std::string pointer = "The firmware's pointer to it was found at 0x00090040.";
  EXPECT_EQ(ui.messages[0].text, "Completed! Old picture is replaced with the new!\r\r" + where + "\r" + pointer +
                                         "\rThe original firmware is kept as fw.bin.orig.");
  EXPECT_THAT(analysed_again, ::testing::IsSupersetOf({std::string("Search complete!"), where, pointer}));
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);

  const FirmwareState again = Reanalyse();
  const PictureRecord& r = again.Pictures[1];
  EXPECT_EQ(r.StreamStart, f.ntsc.stream_start);
  EXPECT_EQ(r.StreamEnd, f.ntsc.stream_start + pal.size());
  EXPECT_EQ(r.DataSize, static_cast<int32_t>(pal.size()));
  EXPECT_EQ(r.Width, 720);
  EXPECT_EQ(r.Height, 576);
}

TEST_F(ReplaceMpeg2Test, InPlaceOverAFragmentedPicture) {
  // Row 1: PAL in 2016-byte blocks behind 32-byte gaps, 3,936 bytes of spare.
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  struct Case {
    const char* name;
    Bytes stream;
    std::vector<std::string> log;
  } cases[] = {
      // The fill covers the old picture, its gap positions included.
      {"shorter stream", ReadTestData("small_176x144.m2v"),
       {"This video stream is 176x144, 25.00 fps; the original picture is 720x576, 25.00 fps.", kReplacing, kCompleted,
        Kept("fw.bin"), kAllDone}},
      {"ends at a block end", SyntheticMpeg2Picture(720, 576, 0x23, 3 * 2016),
       {kReplacing, kCompleted, Kept("fw.bin"), kAllDone}},
      {"odd fill ends on 01", ReadTestData("ntsc_720x480.m2v"),
       {"This video stream is 720x480, 29.97 fps; the original picture is 720x576, 25.00 fps.", kReplacing, kCompleted,
        Kept("fw.bin"), kAllDone}},
  };
  for (const Case& c : cases) {
    Load("fw.bin", f.fw.bytes());
    Choose("new.m2v", c.stream);
    EXPECT_EQ(Replace(false, false), ReplaceOutcome::Replaced) << c.name;
    Bytes expected = f.fw.bytes();
    ExpectMpeg2Write(expected, f.pal.stream_start, false, Gap32(), 2016, c.stream, f.pal.area_end);
    EXPECT_EQ(FirmwareBytes(), expected) << c.name;
    EXPECT_EQ(ui.log, c.log) << c.name;

    const FirmwareState again = Reanalyse();
    const PictureRecord& r = again.Pictures[0];
    EXPECT_EQ(r.StreamStart, f.pal.stream_start) << c.name;
    EXPECT_EQ(r.GapSize, 32) << c.name;
    EXPECT_EQ(r.DataSize, static_cast<int32_t>(c.stream.size())) << c.name;
    // In place the firmware's sector table and record stay as they were.
    const Bytes now = FirmwareBytes();
    EXPECT_TRUE(std::equal(now.begin() + f.pal_record, now.begin() + f.pal_record + 6,
                           f.fw.bytes().begin() + f.pal_record));
  }
  EXPECT_EQ(FirmwareBytes()[f.pal.area_end - 1], 0x01);
}

TEST_F(ReplaceMpeg2Test, UnknownBlockSizeWritesOneBlockInsideTheArea) {
  // Five-byte gaps hold no run of eight zeros: the analysis finds no block size.
  FirmwareComposer fw = FlashImage(1u << 20);
  const Bytes gap5 = {0, 0, 0, 0, 0x47};
  const Mpeg2Placement old = fw.PlaceMpeg2(0x40020, ReadTestData("pal_720x576.m2v"),
                                           {.gap = gap5, .block_size = 2016, .zero_fill = 2, .b9_pairs = 2000});
  Load("fw.bin", fw.bytes());
  ASSERT_EQ(state.Pictures[0].BlockSize, 0);
  const Bytes small = ReadTestData("small_176x144.m2v");
  Choose("new.m2v", small);
  EXPECT_EQ(Replace(false, true), ReplaceOutcome::Replaced);  // its room is tiny: L mod 5 plus spare
  Bytes expected = fw.bytes();
  ExpectMpeg2Write(expected, old.stream_start, false, gap5, 0, small, old.area_end);
  EXPECT_EQ(FirmwareBytes(), expected);
}

// The moved picture of the first row: stream, table and record.
Bytes ExpectMoved(const Mpeg2Firmware& f, const Bytes& stream, uint32_t area, const Bytes& gap, uint32_t record) {
  Bytes expected = f.fw.bytes();
  const size_t used = gap.size() + stream.size() + (stream.size() - 1) / 2016 * gap.size();
  const uint32_t sectors = static_cast<uint32_t>((used + 2047) / 2048);
  const uint32_t table = area + sectors * 2048;
  EXPECT_EQ(ExpectMpeg2Write(expected, area, true, gap, gap.empty() ? 0 : 2016, stream, table), table);
  FirmwareComposer composed(0);
  composed.bytes() = expected;
  composed.Pointers(table, SectorPointers(area, sectors, kBase));
  const bool near = table + 4 * sectors - area <= 0x10000;
  composed.ReferenceRecord(record, static_cast<uint16_t>(sectors),
                           near ? FlashPointer(table, area / 256, kBase) : PlainPointer(table, kBase));
  return composed.bytes();
}

TEST_F(ReplaceMpeg2Test, MovedIntoTheUnoccupiedArea) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes stream = SyntheticMpeg2Picture(720, 576, 0x23, 5000);  // gap, 3 blocks, 2 gaps: 3 sectors
  Load("fw.bin", f.fw.bytes());
  ASSERT_EQ(state.FreeSpaceAddr, 0x2030u);
  const int32_t free_size = state.FreeSpaceSize;
  Choose("new.m2v", stream);
  EXPECT_EQ(Replace(true, false), ReplaceOutcome::Replaced);

  const Bytes expected = ExpectMoved(f, stream, 0x2030, Gap32(), f.pal_record);
  EXPECT_EQ(FirmwareBytes(), expected);
  // The worked example: entries 0x0030, 0x0830, 0x1030 of segment 0x4020,
  // count 3, table at segment 0x4020 offset 0x1830.
  EXPECT_EQ(Bytes(expected.begin() + 0x3830, expected.begin() + 0x383C),
            (Bytes{0x30, 0x00, 0x20, 0x40, 0x30, 0x08, 0x20, 0x40, 0x30, 0x10, 0x20, 0x40}));
  EXPECT_EQ(Bytes(expected.begin() + f.pal_record, expected.begin() + f.pal_record + 6),
            (Bytes{0x03, 0x00, 0x30, 0x18, 0x20, 0x40}));
  EXPECT_THAT(ui.log, ElementsAre(kReplacing, kCompleted, Kept("fw.bin"), kAllDone));
  EXPECT_EQ(state.FreeSpaceAddr, 0x3840u);
  EXPECT_EQ(state.FreeSpaceSize, free_size - 0x1810);

  const FirmwareState again = Reanalyse();
  const PictureRecord& moved = again.Pictures[0];
  EXPECT_EQ(moved.StreamStart, 0x2050u);
  EXPECT_EQ(moved.DataSize, 5000);
  EXPECT_EQ(moved.RefRecordAddr, f.pal_record);
  EXPECT_EQ(again.Pictures[1].StreamStart, f.pal.stream_start);  // the old one stays in flash
  EXPECT_EQ(again.Pictures[1].RefRecordAddr, 0u);
  EXPECT_EQ(again.FreeSpaceAddr, state.FreeSpaceAddr);
  EXPECT_EQ(again.FreeSpaceSize, state.FreeSpaceSize);
}

TEST_F(ReplaceMpeg2Test, MovedTableMoreThan64KiBPastTheArea) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes stream = SyntheticMpeg2Picture(720, 576, 0x23, 70000);  // 35 sectors
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", stream);
  EXPECT_EQ(Replace(true, false), ReplaceOutcome::Replaced);
  EXPECT_EQ(FirmwareBytes(), ExpectMoved(f, stream, 0x2030, Gap32(), f.pal_record));
  const uint32_t table = 0x2030 + 35 * 2048;
  EXPECT_EQ(state.FreeSpaceAddr, ((table + 4 * 35) & ~15u) + 16);

  // The plain form is not the one the locator looks for, but it names the table.
  const FirmwareState again = Reanalyse();
  EXPECT_EQ(again.Pictures[0].StreamStart, 0x2050u);
  EXPECT_EQ(again.Pictures[0].DataSize, 70000);
  const Bytes now = FirmwareBytes();
  const uint32_t pointer = FirmwareImage::LoadU32(now.data() + f.pal_record + 2);
  EXPECT_EQ((pointer >> 16) - kBase, table / 256);
  EXPECT_EQ(pointer & 0xFFFF, table % 256);
}

TEST_F(ReplaceMpeg2Test, TwoMovesInOneRunDoNotOverlap) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes first = SyntheticMpeg2Picture(720, 576, 0x23, 5000);
  const Bytes second = ReadTestData("small_176x144.m2v");
  Load("fw.bin", f.fw.bytes());
  Choose("first.m2v", first);
  ASSERT_EQ(Replace(true, false), ReplaceOutcome::Replaced);
  EXPECT_EQ(state.Pictures[static_cast<size_t>(session.selected)].StreamStart, 0x2050u) << "the selection follows";
  // The old copy of the moved picture is found again too, as row 2, so the
  // contiguous NTSC picture is now row 3.
  ASSERT_EQ(state.PictureCount, 3);
  ASSERT_EQ(state.Pictures[2].StreamStart, f.ntsc.stream_start);
  session.selected = 2;
  Choose("second.m2v", second);
  ASSERT_EQ(Replace(true, false), ReplaceOutcome::Replaced);

  Mpeg2Firmware after_first = f;
  after_first.fw.bytes() = ExpectMoved(f, first, 0x2030, Gap32(), f.pal_record);
  EXPECT_EQ(FirmwareBytes(), ExpectMoved(after_first, second, 0x3840, {}, f.ntsc_record));
  // The state is the new analysis': its unoccupied area begins right at the
  // end of the second table (0x5840 + 4 sectors * 4 bytes), where the
  // replacement itself would have kept a paragraph free.
  EXPECT_EQ(state.FreeSpaceAddr, 0x5850u);

  const FirmwareState again = Reanalyse();
  EXPECT_EQ(again.Pictures[0].StreamStart, 0x2050u);
  EXPECT_EQ(again.Pictures[0].RefRecordAddr, f.pal_record);
  EXPECT_EQ(again.Pictures[1].StreamStart, 0x3840u);
  EXPECT_EQ(again.Pictures[1].DataSize, static_cast<int32_t>(second.size()));
  EXPECT_EQ(again.Pictures[1].RefRecordAddr, f.ntsc_record);
}

TEST_F(ReplaceMpeg2Test, AMoveBehindAFullPictureTableIsRefusedUnlessForced) {
  // The PAL picture with its pointers, 15 more pictures behind it (16 in
  // all: the table is full) and the erased area behind those: the analysis
  // never reaches a picture moved there, and the player's own search may not
  // either.
  Mpeg2Firmware f = ComposeMpeg2Firmware();
  f.fw.Fill(0x2030, 0x20000 - 0x2030, 0x90).Erased(0xC0000, 0x30000);
  for (uint32_t k = 0; k < 14; ++k)
    f.fw.PlaceMpeg2(0xA0000 + k * 0x1000, SyntheticMpeg2Picture(352, 288, 0x23, 3000), {.zero_fill = 2, .b9_pairs = 200});
  Load("fw.bin", f.fw.bytes());
  ASSERT_EQ(state.PictureCount, kPictureTableSize);
  ASSERT_EQ(state.FreeSpaceAddr, 0xC0000u);
  Choose("new.m2v", SyntheticMpeg2Picture(720, 576, 0x23, 5000));
  const std::string reason =
      "the analysis lists 16 pictures at most and would not reach one at 0x000C0020";

  EXPECT_EQ(Replace(true, false), ReplaceOutcome::NoResult);
  EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
  EXPECT_FALSE(std::filesystem::exists(firmware + ".orig"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The analysis would not find the moved picture there; replace it in place (" +
                                         reason + "). Nothing was written.");
  ASSERT_FALSE(ui.questions.empty());
  EXPECT_EQ(ui.questions.back().caption, "Confirmation");
  EXPECT_FALSE(ui.questions.back().default_yes);
  EXPECT_THAT(ui.questions.back().text, ::testing::HasSubstr("(" + reason + ")"));

  // Forced: written as asked, and told as such (the command line's status 3).
  ui.answers[Question::WriteUnfoundPicture] = true;
  EXPECT_EQ(Replace(true, false), ReplaceOutcome::WrittenUnfound);
  EXPECT_NE(FirmwareBytes(), f.fw.bytes());
  EXPECT_EQ(ReadWholeFile(firmware + ".orig"), f.fw.bytes());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Written as asked, but the analysis does not find the picture there as written: the player may not "
            "find it either; the original firmware is kept as fw.bin.orig.");
  EXPECT_EQ(session.selected, 0) << "the selection stays";
}

TEST_F(ReplaceMpeg2Test, UpdateImageGetsItsChecksum) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes small = ReadTestData("small_176x144.m2v");
  Load("fw.img", WithImgChecksum(f.fw.bytes()));
  Choose("new.m2v", small);
  EXPECT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
  Bytes expected = WithImgChecksum(f.fw.bytes());
  ExpectMpeg2Write(expected, f.pal.stream_start, false, Gap32(), 2016, small, f.pal.area_end);
  EXPECT_EQ(FirmwareBytes(), WithImgChecksum(expected));
  EXPECT_THAT(ui.log, ElementsAre("This video stream is 176x144, 25.00 fps; the original picture is 720x576, 25.00 fps.",
                                      kReplacing, kCompleted, "Calculating new CRC for the image file...",
                                      "Done! New CRC byte is written.", Kept("fw.img"), kAllDone));
}

}  // namespace
}  // namespace mirvane::test

namespace mirvane::test {
namespace {

// A replaced picture is found again with its record, so it keeps its "*" and
// can be replaced again where the player reads it.
TEST_F(ReplaceMpeg2Test, ReplacedPicturesKeepTheirRecord) {
  struct Case {
    const char* name;
    bool move;
    size_t stream_size;
  } cases[] = {
      {"in place, a smaller stream (the record keeps its old count)", false, 5000},
      {"moved behind its record", true, 5000},
      {"moved behind its record, then replaced in place again", true, 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The erased area lies behind the picture and its record, up to the end.
    FirmwareComposer fw = FlashImage(1u << 20);
    fw.Erased(0x80000, 0x80000);
    const Mpeg2Placement pal = fw.PlaceMpeg2(0x40020, ReadTestData("pal_720x576.m2v"),
                                             {.gap = Gap32(), .block_size = 2016, .zero_fill = 2, .b9_pairs = 2000});
    const uint32_t record = AddReference(fw, pal, 0x60000);
    Load("fw.bin", fw.bytes());
    ASSERT_EQ(state.Pictures[0].RefRecordAddr, record);
    Choose("new.m2v", SyntheticMpeg2Picture(720, 576, 0x23, c.stream_size));
    ASSERT_EQ(Replace(c.move, false), ReplaceOutcome::Replaced);

    FirmwareState again = Reanalyse();
    const int row = c.move ? 1 : 0;  // moved: the old copy is found first
    ASSERT_GT(again.PictureCount, row);
    EXPECT_EQ(again.Pictures[row].DataSize, static_cast<int32_t>(c.stream_size));
    EXPECT_EQ(again.Pictures[row].RefRecordAddr, record);
    if (c.move) {
      EXPECT_EQ(again.Pictures[0].RefRecordAddr, 0u) << "the old copy is no longer pointed to";
    }

    if (std::string(c.name).ends_with("again")) {
      Load("fw.bin", FirmwareBytes(), row + 1);
      Choose("again.m2v", SyntheticMpeg2Picture(720, 576, 0x23, 4000));
      ASSERT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
      again = Reanalyse();
      EXPECT_EQ(again.Pictures[row].DataSize, 4000);
      EXPECT_EQ(again.Pictures[row].RefRecordAddr, record);
    }
  }
}

}  // namespace
}  // namespace mirvane::test
