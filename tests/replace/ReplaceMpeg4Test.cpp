// Replace Image on composed firmware with an MPEG-4 picture (natural and
// swapped chunks) and the real .m4v streams.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "firmware/FirmwareImage.h"
#include "firmware/NumberFormat.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;

const char* const kRecreating = "Recreating Structure, pointed to the picture...";
// The composed firmware's chunk is PAL; the new stream NTSC.
const char* const kNtscForPal = "This video stream is 720x480; the original picture is 720x576.";

class ReplaceMpeg4Test : public ReplaceTest {};

TEST_F(ReplaceMpeg4Test, InPlaceAndMovedNaturalAndSwapped) {
  const Bytes m4v = ReadTestData("ntsc_720x480.m4v");
  const Bytes data = Mpeg4ChunkData(m4v);  // what the chunk holds: from the video object start code
  const uint32_t n = static_cast<uint32_t>(8 + data.size());
  for (bool swapped : {false, true}) {
    for (bool move : {false, true}) {
      SCOPED_TRACE(std::string(swapped ? "swapped" : "natural") + (move ? ", moved" : ", in place"));
      const Mpeg4Firmware f = ComposeMpeg4Firmware(swapped);
      Load("fw.bin", f.fw.bytes());
      const uint32_t area = state.FreeSpaceAddr;
      const int32_t area_size = state.FreeSpaceSize;
      ASSERT_EQ(area, f.fw.size() - 0x20000);
      Choose("new.m4v", m4v);
      EXPECT_EQ(Replace(move, false), ReplaceOutcome::Replaced);

      FirmwareComposer expected = f.fw;
      const uint32_t at = move ? area : 0x40000;
      const ChunkPlacement placed = expected.PlaceMpeg4Chunk(at, data, swapped);
      if (!move) expected.Fill(placed.stream_end, f.size_record - placed.stream_end, 0x00);
      expected.SizeRecord(f.size_record, n).PutU32(f.pointer, PlainPointer(at, kBase));
      EXPECT_EQ(FirmwareBytes(), expected.bytes());

      const FirmwareState again = Reanalyse();
      if (move) {
        const uint32_t new_free = ((at + n) & ~15u) + 16;
        EXPECT_THAT(ui.log, ElementsAre(kNtscForPal, kReplacing, kRecreating, "New FreeSpaceAddr= " + Hex8(new_free),
                                            kCompleted, Kept("fw.bin"), kAllDone));
        EXPECT_EQ(state.FreeSpaceAddr, new_free);
        EXPECT_EQ(state.FreeSpaceSize, area_size - static_cast<int32_t>(new_free - area));
        // The chunk is found where it was written, with its pointer and size
        // record, which stayed before it.
        ASSERT_EQ(again.PictureCount, 2);
        EXPECT_EQ(again.Pictures[0].StreamStart, 0x40000u);  // the old chunk stays in flash
        EXPECT_EQ(again.Pictures[0].RefRecordAddr, 0u);
        EXPECT_EQ(again.Pictures[1].StreamStart, at);
        EXPECT_EQ(again.Pictures[1].StreamEnd, at + n);
        EXPECT_EQ(again.Pictures[1].ChunkSwapped, swapped);
        EXPECT_EQ(again.Pictures[1].Height, 480);
        EXPECT_EQ(again.Pictures[1].RefRecordAddr, f.pointer);
        EXPECT_TRUE(again.Pictures[1].SizeRecordFound);
        EXPECT_EQ(again.Pictures[1].SizeRecordAddr, f.size_record);
        EXPECT_EQ(again.Pictures[1].AreaEnd, at + n) << "its room is the chunk itself";
        const Bytes now = FirmwareBytes();
        EXPECT_EQ(FirmwareImage::LoadU32(now.data() + f.pointer), PlainPointer(at, kBase));
      } else {
        EXPECT_THAT(ui.log, ElementsAre(kNtscForPal, kReplacing, kRecreating, kCompleted, Kept("fw.bin"), kAllDone));
        EXPECT_EQ(state.FreeSpaceAddr, area);
        const PictureRecord& r = again.Pictures[0];
        EXPECT_EQ(r.StreamStart, at);
        EXPECT_EQ(r.StreamEnd, at + n);
        EXPECT_EQ(r.ChunkSwapped, swapped);
        EXPECT_EQ(r.Height, 480);
        EXPECT_EQ(r.RefRecordAddr, f.pointer);
        EXPECT_EQ(r.AreaEnd, f.size_record);
        EXPECT_TRUE(r.SizeRecordFound);
      }
    }
  }
}

TEST_F(ReplaceMpeg4Test, OnlyTheStructuresTheAnalysisFoundAreWritten) {
  const Bytes m4v = ReadTestData("ntsc_720x480.m4v");
  struct Case {
    const char* name;
    bool size_record, pointer;
  } cases[] = {
      // No pointer: the size record behind is not matched either, and the
      // move is not offered.
      {"no pointer", true, false},
      // A pointer with no size record before it: the 5 bytes at the chunk's
      // old end belong to something else.
      {"no size record", false, true},
  };
  for (const Case& c : cases) {
    const Mpeg4Firmware f = ComposeMpeg4Firmware(false, c.size_record, c.pointer);
    Load("fw.bin", f.fw.bytes());
    ASSERT_EQ(state.Pictures[0].AreaEnd, f.chunk.stream_end) << c.name;
    Choose("new.m4v", m4v);
    EXPECT_EQ(Replace(false, false), ReplaceOutcome::Replaced) << c.name;

    FirmwareComposer expected = f.fw;
    const ChunkPlacement placed = expected.PlaceMpeg4Chunk(0x40000, Mpeg4ChunkData(m4v), false);
    expected.Fill(placed.stream_end, f.chunk.stream_end - placed.stream_end, 0x00);
    EXPECT_EQ(FirmwareBytes(), expected.bytes()) << c.name;
    EXPECT_THAT(ui.log, ElementsAre(kNtscForPal, kReplacing, kRecreating, kCompleted, Kept("fw.bin"), kAllDone)) << c.name;
    EXPECT_EQ(ui.questions.size(), c.pointer ? 2u : 1u) << c.name << ": the move, the format";
  }
}

TEST_F(ReplaceMpeg4Test, MovedChunkStaysInsideASmallArea) {
  // An area of 26,000 bytes: a stream of 25,992 bytes would fill it exactly
  // with its 8 header bytes, yet is more than the room; 25,991 is written.
  FirmwareComposer fw = FlashImage(1u << 20);
  const Bytes data = Mpeg4ChunkData(ReadTestData("ntsc_720x480.m4v"));
  const ChunkPlacement chunk = fw.PlaceMpeg4Chunk(0x40000, data, false);
  fw.PutU32(chunk.stream_end + 0x10, PlainPointer(0x40000, kBase));
  fw.Erased(fw.size() - 26128, 26128);
  Load("fw.bin", fw.bytes());
  const int32_t area = state.FreeSpaceSize;
  const uint32_t area_start = state.FreeSpaceAddr;
  ASSERT_EQ(area, 26000);

  Bytes stream = data;
  stream.resize(static_cast<size_t>(area) - 8, 0x5A);  // chunk exactly as long as the area
  Choose("fits.m4v", stream);
  EXPECT_EQ(Replace(true, false), ReplaceOutcome::NoResult);
  EXPECT_EQ(ui.questions.back().caption, "Confirmation");
  EXPECT_EQ(FirmwareBytes(), fw.bytes());

  stream.resize(static_cast<size_t>(area) - 9);
  Choose("fits.m4v", stream);
  EXPECT_EQ(Replace(true, false), ReplaceOutcome::Replaced);
  const Bytes now = FirmwareBytes();
  EXPECT_TRUE(std::equal(now.begin() + area_start + area, now.end(), fw.bytes().begin() + area_start + area));
  EXPECT_EQ(now.size(), fw.size());
}

}  // namespace
}  // namespace mirvane::test
