#include "firmware/Mpeg4Discovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "firmware/PictureSearch.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"

namespace mirvane {
namespace {

using test::Bytes;
using test::FirmwareComposer;
using test::SyntheticMpeg4;
using test::VolFields;
using ::testing::ElementsAre;

std::string fmt_hex(size_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08zX", v);
  return text;
}

class Mpeg4DiscoveryTest : public ::testing::Test {
 protected:
  void Search(const Bytes& bytes) {
    ui.log.clear();
    SearchPictures(state, ui.Analysis(), FirmwareImage("fw.bin", bytes));
  }
  const PictureRecord& Picture(int k) const { return state.Pictures[static_cast<size_t>(k)]; }

  FirmwareState state;
  test::RecordingFrontEnd ui;
};

TEST_F(Mpeg4DiscoveryTest, NaturalChunkWithPointerRightBehindIt) {
  FirmwareComposer fw(0x4000, 0x11);
  const Bytes data = SyntheticMpeg4({}, 1000);
  auto chunk = fw.PlaceMpeg4Chunk(0x1000, data, false);
  fw.PutU32(chunk.stream_end, test::PlainPointer(0x1000, 0));
  Search(fw.bytes());
  const PictureRecord& r = Picture(0);
  const int32_t header = static_cast<int32_t>(data.size() - 4 - 1000);
  EXPECT_EQ(r.Kind, StreamKind::Mpeg4);
  EXPECT_EQ(r.StreamEnd, chunk.stream_end);
  EXPECT_EQ(r.HeaderSize, header);
  EXPECT_EQ(r.DataSize, static_cast<int32_t>(data.size()) - header);
  EXPECT_EQ(r.RefRecordAddr, chunk.stream_end);
  EXPECT_EQ(r.AreaEnd, chunk.stream_end);
  EXPECT_EQ(r.SpareSize, 0);
  EXPECT_FALSE(r.ChunkSwapped);
  EXPECT_FALSE(r.SizeRecordFound);
  EXPECT_THAT(ui.log,
              ElementsAre("Search of original pictures...",
                          "------------------------- Picture #1 --------------------------------",
                          "MPEG4 Video 720x576 25.00 fps stream found at 0x00001000 - 0x" +
                              fmt_hex(chunk.stream_end) + ",",
                          "Picture data size is 0x03EC (1004 bytes)", "Search complete!"));
  EXPECT_EQ(ui.Row(1), "1*\tMPEG4 Video  720x 576, 25.00 fps\t0x00001000\t1004 B ( 0.98 kB)\t0 B ( 0.00 kB)");
}

TEST_F(Mpeg4DiscoveryTest, SwappedChunkIsReadPairwise) {
  FirmwareComposer fw(0x4000, 0x11);
  const Bytes data = SyntheticMpeg4({.width = 640, .height = 480}, 777);
  auto chunk = fw.PlaceMpeg4Chunk(0x1000, data, true);
  Search(fw.bytes());
  const PictureRecord& r = Picture(0);
  EXPECT_TRUE(r.ChunkSwapped);
  EXPECT_EQ(r.Width, 640);
  EXPECT_EQ(r.Height, 480);
  EXPECT_EQ(r.FrameRate, 29.97);
  EXPECT_EQ(r.StreamEnd, chunk.stream_end);
  EXPECT_EQ(r.StreamEnd % 2, 0u);
}

TEST_F(Mpeg4DiscoveryTest, LayerHeaderVariantsMoveWidthAndHeight) {
  // Optional fields in front of width and height shift their bit positions, so one field skipped
  // wrongly garbles both. The last three cases vary the bit length of the time resolution: 5 bits
  // for 16, 4 for 15 and 15 for 30000.
  const VolFields cases[] = {
      {.width = 352, .height = 288},
      {.width = 704, .height = 576, .layer_identifier = true, .verid = 1, .shape = 3},  // no extension for verid 1
      {.width = 704, .height = 576, .layer_identifier = true, .verid = 2, .shape = 3},  // extension skipped
      {.width = 720, .height = 480, .shape = 3},
      {.width = 720, .height = 576, .aspect_ratio = 15},
      {.width = 720, .height = 576, .control_parameters = true},
      {.width = 720, .height = 576, .control_parameters = true, .vbv_parameters = true},
      {.width = 720, .height = 576, .time_resolution = 16, .fixed_vop_rate = true},
      {.width = 720, .height = 576, .time_resolution = 15, .fixed_vop_rate = true},
      {.width = 720, .height = 576, .time_resolution = 30000, .fixed_vop_rate = true},
  };
  for (const VolFields& f : cases) {
    FirmwareComposer fw(0x4000, 0x11);
    fw.PlaceMpeg4Chunk(0x1000, SyntheticMpeg4(f, 100), false);
    Search(fw.bytes());
    EXPECT_EQ(Picture(0).Width, f.width) << f.time_resolution << " " << f.shape;
    EXPECT_EQ(Picture(0).Height, f.height);
    // The rate goes with the height here: 480 lines give 29.97 and the other heights 25, even
    // where the time resolution is 30000.
    EXPECT_EQ(Picture(0).FrameRate, f.height == 480 ? 29.97 : 25.0);
  }
}

TEST_F(Mpeg4DiscoveryTest, SignificantBits) {
  // The result is the bit length: 16 is binary 10000 and takes 5, while 15 is 1111 and takes 4.
  // Zero still counts as one bit.
  EXPECT_EQ(SignificantBits(25), 5);
  EXPECT_EQ(SignificantBits(16), 5);
  EXPECT_EQ(SignificantBits(15), 4);
  EXPECT_EQ(SignificantBits(30000), 15);
  EXPECT_EQ(SignificantBits(0), 1);
}

TEST_F(Mpeg4DiscoveryTest, OddChunkSizeEndsOnTheFillByte) {
  FirmwareComposer fw(0x4000, 0x11);
  const Bytes data = SyntheticMpeg4({}, 101);
  ASSERT_EQ(data.size() % 2, 1u);
  auto chunk = fw.PlaceMpeg4Chunk(0x1000, data, false);
  // A second chunk right behind the first one's end: the scan resumes at the
  // end rounded down to 4, so it is found.
  fw.PlaceMpeg4Chunk(chunk.stream_end, SyntheticMpeg4({.width = 352, .height = 288}, 100), false);
  Search(fw.bytes());
  // Eight bytes of chunk head (the four-character tag and a 32-bit size) come before the data, and
  // one fill byte rounds the odd length up to even.
  EXPECT_EQ(Picture(0).StreamEnd, 0x1000 + 8 + data.size() + 1);
  ASSERT_EQ(state.PictureCount, 2);
  EXPECT_EQ(Picture(1).StreamStart, chunk.stream_end);
}

TEST_F(Mpeg4DiscoveryTest, SizeRecordsUpToTheFarPointerWithinTheUnoccupiedBound) {
  FirmwareComposer fw(0x8000, 0x11);
  auto chunk = fw.PlaceMpeg4Chunk(0x1000, SyntheticMpeg4({}, 1000), false);
  const uint32_t n = static_cast<uint32_t>(chunk.stream_end - chunk.stream_start);
  fw.SizeRecord(chunk.stream_end + 6, n).SizeRecord(chunk.stream_end + 40, n);
  fw.PutU32(0x3000, test::PlainPointer(0x1000, 0));
  fw.SizeRecord(0x3010, n);  // behind the pointer: not looked at
  state.FreeSpaceAddr = 0x3000;
  Search(fw.bytes());
  EXPECT_EQ(Picture(0).RefRecordAddr, 0x3000u);
  EXPECT_EQ(Picture(0).AreaEnd, chunk.stream_end + 40);
  EXPECT_EQ(Picture(0).SpareSize, 40);
  EXPECT_TRUE(Picture(0).SizeRecordFound);

  state.FreeSpaceAddr = 0x2FFF;  // the pointer's window is one too far
  Search(fw.bytes());
  EXPECT_EQ(Picture(0).RefRecordAddr, 0u);
  EXPECT_EQ(Picture(0).AreaEnd, chunk.stream_end);
  EXPECT_FALSE(Picture(0).SizeRecordFound);
  EXPECT_EQ(ui.Row(1).substr(0, 2), "1\t");
}

TEST_F(Mpeg4DiscoveryTest, LargeSizeByteIsNotAChunk) {
  FirmwareComposer fw(0x4000, 0x11);
  fw.PlaceMpeg4Chunk(0x1000, SyntheticMpeg4({}, 100), false);
  // The size is stored low byte first at 0x1004 to 0x1007, so a 1 in its top byte claims at least
  // 0x01000000 bytes, far beyond the 0x4000-byte image.
  fw.Put(0x1007, {0x01});
  Search(fw.bytes());
  EXPECT_EQ(state.PictureCount, 0);
}

TEST_F(Mpeg4DiscoveryTest, NoPlaneStartCodeInTheHeaderBufferEndsTheWholeSearch) {
  FirmwareComposer fw(0x8000, 0x11);
  fw.PlaceMpeg4Chunk(0x1000, SyntheticMpeg4({}, 100), false);
  // 60 zero bytes push the plane start code out of the 64-byte buffer.
  fw.PlaceMpeg4Chunk(0x2000, SyntheticMpeg4({}, 100, 60), false);
  fw.PlaceMpeg4Chunk(0x3000, SyntheticMpeg4({}, 100), false);
  Search(fw.bytes());
  EXPECT_EQ(state.PictureCount, 1);
  EXPECT_EQ(ui.log.back(), "Search complete!");
  EXPECT_EQ(Picture(1).StreamStart, 0x2000u) << "the uncounted entry was begun";
}

TEST_F(Mpeg4DiscoveryTest, PlaneStartCodeOnlyAtEvenDistances) {
  FirmwareComposer fw(0x8000, 0x11);
  Bytes data = SyntheticMpeg4({}, 100);
  // Make the plane start code odd: one byte more in front of it.
  Bytes odd(data.begin(), data.begin() + 4);
  const Bytes layer(data.begin() + 4, data.end() - 100 - 4);
  odd.insert(odd.end(), layer.begin(), layer.end());
  odd.push_back(0x00);
  odd.insert(odd.end(), {0x00, 0x00, 0x01, 0xB6});
  odd.insert(odd.end(), 100, 0x5A);
  fw.PlaceMpeg4Chunk(0x1000, odd, false);
  Search(fw.bytes());
  EXPECT_EQ(state.PictureCount, 0);
}

TEST_F(Mpeg4DiscoveryTest, LeftoverHeaderBytesOfAnEarlierCandidateAreRead) {
  FirmwareComposer fw(0x8000, 0x11);
  fw.PlaceMpeg4Chunk(0x1000, SyntheticMpeg4({.width = 640, .height = 400}, 100), false);
  // A header that is only the layer start code and a plane start code: the
  // width and height bits lie in buffer bytes it does not fill.
  fw.PlaceMpeg4Chunk(0x2000, {0, 0, 1, 0, 0, 0, 1, 0x20, 0, 0, 1, 0xB6, 0x5A, 0x5A}, false);
  Search(fw.bytes());
  ASSERT_EQ(state.PictureCount, 2);
  // Two 4-byte start codes, 00 00 01 00 and 00 00 01 20, precede the plane start code, which gives
  // 8. The 640x400 below can therefore only come from the first chunk's header.
  EXPECT_EQ(Picture(1).HeaderSize, 8);
  EXPECT_EQ(Picture(1).Width, 640);
  EXPECT_EQ(Picture(1).Height, 400);
}

TEST_F(Mpeg4DiscoveryTest, StartCodeSearchMeetingTheEndIsAReadError) {
  FirmwareComposer fw(0x2000, 0x11);
  // A chunk tag with a size of 16 but no start code behind it: the 0x11 fill lets the search run
  // to the end of the image at 0x2000, which is the offset the error reports.
  fw.Put(0x1F00, {'0', '0', 'd', 'c', 0x10, 0, 0, 0});
  try {
    Search(fw.bytes());
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.offset(), 0x2000);
  }
}

TEST_F(Mpeg4DiscoveryTest, Mpeg4EntryKeepsTheMpeg2FieldsOfItsSlot) {
  FirmwareComposer first(0x10000, 0x11), second(0x10000, 0x11);
  Bytes gap(32, 0x47);
  std::fill_n(gap.begin(), 8, 0x00);
  // Both images hold the same picture at 0x1000, so whatever lies at 0x4000 takes slot 1 each
  // time.
  first.PlaceMpeg2(0x1000, test::SyntheticMpeg2(720, 576, 0x23, 200), {.zero_fill = 2, .after = 0x5A});
  first.PlaceMpeg2(0x4000, test::SyntheticMpeg2(720, 576, 0x23, 5000), {.gap = gap, .block_size = 2016, .zero_fill = 2, .after = 0x5A});
  second.PlaceMpeg2(0x1000, test::SyntheticMpeg2(720, 576, 0x23, 200), {.zero_fill = 2, .after = 0x5A});
  second.PlaceMpeg4Chunk(0x4000, SyntheticMpeg4({}, 100), false);
  Search(first.bytes());
  Search(second.bytes());
  EXPECT_EQ(Picture(1).Kind, StreamKind::Mpeg4);
  // These values were left by the first search; filling in an MPEG-4 entry does not reset them.
  EXPECT_EQ(Picture(1).GapSize, 32);
  EXPECT_EQ(Picture(1).BlockSize, 2016);
}

}  // namespace
}  // namespace mirvane
