#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "firmware/PictureSearch.h"
#include "support/FirmwareComposer.h"
#include "commands/Presentation.h"
#include "support/RecordingFrontEnd.h"
#include "support/TestSession.h"
#include "support/SyntheticStreams.h"

namespace mirvane {
namespace {

using test::Bytes;
using test::FirmwareComposer;
using test::Mpeg2Layout;
using test::SyntheticMpeg2;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string kPicture1 = "---------------------- Picture #1 -----------------------------------";

// Gap bytes between two blocks: up to eight zeros, then 0x47. The zeros matter because a block
// boundary is recognised by a run of eight; a gap shorter than that would be all zeros and go
// unrecognised.
Bytes Gap(size_t size) {
  Bytes gap(size, 0x47);
  std::fill_n(gap.begin(), std::min<size_t>(size, 8), 0x00);
  return gap;
}

class Mpeg2DiscoveryTest : public ::testing::Test {
 protected:
  // The search, then the controls as the command sets them after it.
  void Search(const Bytes& bytes) {
    SearchPictures(state, ui.Analysis(), FirmwareImage("fw.bin", bytes));
    ShowAnalysisDone(ui, session);
  }
  const PictureRecord& Picture(int k) const { return state.Pictures[static_cast<size_t>(k)]; }

  test::TestSession t;
  Session& session = t.session;
  FirmwareState& state = session.firmware;
  test::RecordingFrontEnd ui;
};

TEST_F(Mpeg2DiscoveryTest, ContiguousPictureWithZeroFill) {
  FirmwareComposer fw(0x10000);
  fw.PlaceMpeg2(0x1000, SyntheticMpeg2(720, 576, 0x23, 4000), {.zero_fill = 100, .after = 0x5A});
  Search(fw.bytes());
  EXPECT_THAT(ui.log, ElementsAre("Search of original pictures...", kPicture1,
                                      "MPEG2 Video 720x576 25.00 fps stream found at 0x00001000 - 0x00001FA0,",
                                      "non-fragmented.", "Picture data size is 0x0FA0 (4000 bytes)",
                                      "Spare space  0x0062 (98 bytes) found.", "Search complete!"));
  EXPECT_EQ(ui.Row(1), "1\tMPEG2 Video  720x 576, 25.00 fps\t0x00001000\t4000 B ( 3.91 kB)\t98 B ( 0.10 kB)");
  const PictureRecord& r = Picture(0);
  EXPECT_EQ(r.Kind, StreamKind::Mpeg2);
  EXPECT_EQ(r.StreamEnd, 0x1FA0u);
  EXPECT_EQ(r.AreaEnd, 0x1FA0u + 100);
  EXPECT_EQ(r.GapSize, 0);
  EXPECT_EQ(r.BlockSize, 4000);
  EXPECT_EQ(r.RefRecordAddr, 0u);
  EXPECT_EQ(state.PictureCount, 1);
  EXPECT_TRUE(state.PicturesFound);
  EXPECT_TRUE(ui.enabled[Control::PictureGrid]);
  EXPECT_TRUE(ui.enabled[Control::OpenImageButton]);
}

TEST_F(Mpeg2DiscoveryTest, FrameRateIs2997OnlyForTheByte24) {
  for (uint8_t rate : {0x24, 0x34, 0x23, 0x14}) {
    FirmwareComposer fw(0x4000);
    fw.PlaceMpeg2(0x1000, SyntheticMpeg2(720, 480, rate, 100), {.zero_fill = 2, .after = 0x5A});
    ui.log.clear();
    Search(fw.bytes());
    const bool ntsc = rate == 0x24;
    EXPECT_EQ(Picture(0).FrameRate, ntsc ? 29.97 : 25.0);
    EXPECT_EQ(ui.log[2], std::string("MPEG2 Video 720x480 ") + (ntsc ? "29.97" : "25.00") +
                                 " fps stream found at 0x00001000 - 0x00001064,");
  }
}

TEST_F(Mpeg2DiscoveryTest, FragmentedPictureMeasuresGapBlockAndData) {
  FirmwareComposer fw(0x10000);
  const Bytes stream = SyntheticMpeg2(720, 576, 0x23, 5000);
  auto placed = fw.PlaceMpeg2(0x2000, stream, {.gap = Gap(32), .block_size = 2016, .zero_fill = 2, .b9_pairs = 600});
  Search(fw.bytes());
  const PictureRecord& r = Picture(0);
  EXPECT_EQ(r.GapSize, 32);
  EXPECT_EQ(r.BlockSize, 2016);
  EXPECT_EQ(r.StreamEnd, placed.stream_end);
  EXPECT_EQ(r.StreamEnd - r.StreamStart, 5064u);  // two gaps inside
  EXPECT_EQ(r.DataSize, 5000);
  // E = 1202 bytes of fill; one block boundary falls into it.
  EXPECT_EQ(r.SpareSize, 1202 - 32 - 2);
  EXPECT_EQ(Bytes(r.GapBytes.begin(), r.GapBytes.begin() + 32), Gap(32));
  EXPECT_THAT(ui.log, ::testing::Contains("fragmented on 0x07E0 blocks with 0x0020 gaps."));
  EXPECT_THAT(ui.log, ::testing::Contains("Spare space  0x0490 (1168 bytes) found."));
}

TEST_F(Mpeg2DiscoveryTest, GapProbeLimits) {
  struct Case {
    size_t gap;
    Bytes gap_bytes;
    int gap_size;
    int block_size;
  } cases[] = {
      {64, Gap(64), 64, 2016},
      // Five bytes hold no run of eight zeros: no block boundary is found.
      {5, {0, 0, 0, 0, 0x47}, 5, 0},
      // A zero word right in front of the start code is not a gap.
      {4, {0, 0, 0, 0}, 0, 5000},
  };
  for (const Case& c : cases) {
    FirmwareComposer fw(0x10000);
    const Bytes stream = SyntheticMpeg2(352, 288, 0x23, 5000);
    Mpeg2Layout layout{.gap = c.gap_bytes, .block_size = 2016, .zero_fill = 2, .after = 0x5A};
    // This case is laid out without gaps; its four zeros are written straight in front of the
    // start code further down.
    if (c.gap == 4) layout = {.zero_fill = 2, .after = 0x5A};
    auto placed = fw.PlaceMpeg2(0x2000, stream, layout);
    if (c.gap == 4) fw.Fill(0x2000 - 4, 4, 0x00);
    Search(fw.bytes());
    const PictureRecord& r = Picture(0);
    EXPECT_EQ(r.GapSize, c.gap_size) << c.gap;
    EXPECT_EQ(r.BlockSize, c.block_size) << c.gap;
    const int64_t length = static_cast<int64_t>(placed.stream_end - placed.stream_start);
    // A gap of 64 gives a period of 2080; the 5128 bytes in the file hold two whole periods, so
    // 128 gap bytes come off and 5000 remain. With block size 0 the period is the 5-byte gap
    // alone, and the subtraction leaves just the remainder of the length divided by 5.
    const int64_t period = c.block_size + c.gap_size;
    EXPECT_EQ(r.DataSize, length - (length / period) * c.gap_size) << c.gap;
    if (c.gap == 5) {
      EXPECT_EQ(r.DataSize, length % 5);
    }
  }
}

TEST_F(Mpeg2DiscoveryTest, SpareRoomCases) {
  struct Case {
    size_t zero_fill, b9_pairs;
    uint8_t after;
    int spare;
    const char* line;  // nullptr: no spare line
  } cases[] = {
      {2, 10, 0xA5, 20, "Spare space  0x0014 (20 bytes) found."},
      {2, 0, 0xA5, 0, "No spare space found :("},
      {0, 0, 0x5A, 0, nullptr},  // AreaEnd = StreamEnd
      {1, 0, 0x5A, 0, nullptr},  // AreaEnd = StreamEnd + 1
      {0, 3, 0x01, 5, "Spare space  0x0005 (5 bytes) found."},  // the room ends at the byte after the last 01
  };
  for (const Case& c : cases) {
    FirmwareComposer fw(0x4000);
    fw.PlaceMpeg2(0x1000, SyntheticMpeg2(720, 576, 0x23, 200), {.zero_fill = c.zero_fill, .b9_pairs = c.b9_pairs, .after = c.after});
    ui.log.clear();
    Search(fw.bytes());
    EXPECT_EQ(Picture(0).SpareSize, c.spare) << c.zero_fill << "/" << c.b9_pairs;
    EXPECT_EQ(ui.log.size(), c.line ? 7u : 6u);
    if (c.line) {
      EXPECT_EQ(ui.log[5], c.line);
    }
  }
}

TEST_F(Mpeg2DiscoveryTest, NegativeSpareWhenTheRoomEndsInsideTheNextBlockHeader) {
  FirmwareComposer fw(0x10000);
  // Two full blocks of 2016 data bytes; 32 bytes of fill after the last.
  fw.PlaceMpeg2(0x2000, SyntheticMpeg2(720, 576, 0x23, 4032), {.gap = Gap(32), .block_size = 2016, .zero_fill = 2, .b9_pairs = 15});
  Search(fw.bytes());
  EXPECT_EQ(Picture(0).SpareSize, -2);
  EXPECT_THAT(ui.log, ::testing::Contains("Spare space  0xFFFE (-2 bytes) found."));
  EXPECT_THAT(ui.Row(1), ::testing::EndsWith("\t-2 B (-0.00 kB)"));
}

TEST_F(Mpeg2DiscoveryTest, FillReachingTheEndOfTheFileGivesNoSpare) {
  FirmwareComposer fw(0x1000 + 300 + 2 + 2 * 20);
  fw.PlaceMpeg2(0x1000, SyntheticMpeg2(720, 576, 0x23, 300), {.zero_fill = 2, .b9_pairs = 19, .after = 0x01});
  fw.bytes().back() = 0xB9;
  Search(fw.bytes());
  EXPECT_EQ(Picture(0).SpareSize, 0);
  EXPECT_EQ(ui.log.size(), 6u);
}

TEST_F(Mpeg2DiscoveryTest, LargeDataSizeShowsEveryHexDigit) {
  FirmwareComposer fw(0x20000);
  fw.PlaceMpeg2(0x1000, SyntheticMpeg2(720, 576, 0x23, 70000), {.zero_fill = 0, .after = 0x5A});
  Search(fw.bytes());
  EXPECT_EQ(ui.log[4], "Picture data size is 0x11170 (70000 bytes)");
}

TEST_F(Mpeg2DiscoveryTest, AStreamWithoutItsOwnEndCodeRunsToTheNextOne) {
  FirmwareComposer fw(0x8000);
  Bytes endless = SyntheticMpeg2(720, 576, 0x23, 200);
  endless.resize(196);  // no end code
  fw.Put(0x1000, endless);
  fw.PlaceMpeg2(0x2000, SyntheticMpeg2(352, 288, 0x23, 300), {.zero_fill = 2, .after = 0x5A});
  fw.Put(0x1000 + 196, {0x11});
  Search(fw.bytes());
  // The end code of the second stream ends the first one's search: it is
  // one picture from 0x1000 to there.
  EXPECT_EQ(state.PictureCount, 1);
  // The 352x288 header at 0x2000 lies inside this picture and starts none of its own.
  EXPECT_EQ(Picture(0).StreamStart, 0x1000u);
}

TEST_F(Mpeg2DiscoveryTest, StreamWithoutEndCodeBeforeTheFileEndIsSkipped) {
  FirmwareComposer fw(0x3000, 0x11);
  fw.PlaceMpeg2(0x1000, SyntheticMpeg2(352, 288, 0x23, 300), {.zero_fill = 2, .after = 0x5A});
  Bytes endless = SyntheticMpeg2(720, 576, 0x23, 100);
  fw.Put(0x2000, Bytes(endless.begin(), endless.end() - 4));
  // An end code filling the file's last four bytes does not count either.
  fw.Put(0x3000 - 4, {0x00, 0x00, 0x01, 0xB7});
  Search(fw.bytes());
  EXPECT_EQ(state.PictureCount, 1);
  EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "Found endless videostream, skipping..."), 1);
  EXPECT_EQ(ui.log.back(), "Search complete!");
}

TEST_F(Mpeg2DiscoveryTest, EndCodeSearchReadsInGroups) {
  // 00 00 01 00 consumes the 00 after 01: the end code right behind it is
  // not seen and the stream ends at the next one.
  FirmwareComposer fw(0x4000);
  Bytes stream = SyntheticMpeg2(720, 576, 0x23, 100);
  stream.resize(96);
  // A search sliding byte by byte would find 00 00 01 B7 from the fourth appended byte and end the
  // stream after 103 bytes. Read in groups, it ends at the closing 00 00 01 B9, after 96 + 13 =
  // 109, which also shows that B9 ends a stream and that an extra leading zero does no harm.
  stream.insert(stream.end(), {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB7, 0x33, 0x00, 0x00, 0x00, 0x01, 0xB9});
  fw.PlaceMpeg2(0x1000, stream, {.zero_fill = 0, .after = 0x5A});
  Search(fw.bytes());
  EXPECT_EQ(Picture(0).StreamEnd, 0x1000u + stream.size());
}

TEST_F(Mpeg2DiscoveryTest, SequenceHeaderInTheFirst64BytesIsAReadError) {
  FirmwareComposer fw(0x1000);
  fw.PlaceMpeg2(0x40, SyntheticMpeg2(720, 576, 0x23, 100), {.zero_fill = 2, .after = 0x5A});
  // A bare sequence header: 2D 02 40 packs 720 and 576 in 12 bits each, and 23 is the rate byte.
  // Its end code comes from the stream at 0x40.
  fw.Put(0x20, {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x23});
  try {
    Search(fw.bytes());
    FAIL() << "no error";
  } catch (const IoError& e) {
    // The gap probe starts 64 bytes before the header, here at -32, and the error reports that
    // negative offset.
    EXPECT_EQ(e.offset(), 0x20 - 64);
  }
}

TEST_F(Mpeg2DiscoveryTest, StreamFollowedOnlyByZerosIsAReadErrorAfterItsLines) {
  FirmwareComposer fw(0x2000);
  fw.PlaceMpeg2(0x1000, SyntheticMpeg2(720, 576, 0x23, 100), {.zero_fill = 0, .after = 0x5A});
  fw.Fill(0x1000 + 100, 0x2000 - 0x1000 - 100, 0x00);
  EXPECT_THROW(Search(fw.bytes()), IoError);
  EXPECT_EQ(ui.log.size(), 5u);
}

TEST_F(Mpeg2DiscoveryTest, NoPicturesClosesWithItsReport) {
  FirmwareComposer fw(0x1000, 0x11);
  session.image_opened = true;
  Search(fw.bytes());
  EXPECT_THAT(ui.log, ElementsAre("Search of original pictures...", "Search complete!", "Sorry, no pictures found..."));
  EXPECT_FALSE(ui.enabled[Control::PictureGrid]);
  EXPECT_FALSE(ui.enabled[Control::OpenImageButton]);
  EXPECT_FALSE(ui.enabled[Control::ReplaceButton]);
  EXPECT_FALSE(ui.enabled[Control::UseSpareCheckBox]);
}

TEST_F(Mpeg2DiscoveryTest, ASeventeenthPictureEndsTheSearch) {
  FirmwareComposer fw(0x20000);
  for (size_t k = 0; k < 18; ++k)
    fw.PlaceMpeg2(0x1000 + k * 0x1000, SyntheticMpeg2(720, 576, 0x23, 200), {.zero_fill = 2, .after = 0x5A});
  state.Pictures[15].StreamStart = 0;
  Search(fw.bytes());
  EXPECT_EQ(state.PictureCount, 16);
  EXPECT_EQ(Picture(15).StreamStart, 0x10000u);
  EXPECT_EQ(ui.grid_rows, 17);
  EXPECT_EQ(ui.log[ui.log.size() - 2], "The picture table is full (16 pictures): the search stops here.");
  EXPECT_EQ(ui.log.back(), "Search complete!");
}

TEST_F(Mpeg2DiscoveryTest, GridRowsFollowTheLatestAnalysis) {
  FirmwareComposer two(0x8000), one(0x8000);
  two.PlaceMpeg2(0x1000, SyntheticMpeg2(720, 576, 0x23, 200), {.zero_fill = 2, .after = 0x5A});
  two.PlaceMpeg2(0x3000, SyntheticMpeg2(720, 480, 0x24, 200), {.zero_fill = 2, .after = 0x5A});
  one.PlaceMpeg2(0x1000, SyntheticMpeg2(352, 288, 0x23, 200), {.zero_fill = 2, .after = 0x5A});
  Search(two.bytes());
  EXPECT_EQ(ui.grid_rows, 3);
  EXPECT_EQ(ui.Row(2), "2\tMPEG2 Video  720x 480, 29.97 fps\t0x00003000\t200 B ( 0.20 kB)\t0 B ( 0.00 kB)");
  Search(one.bytes());
  EXPECT_EQ(ui.grid_rows, 2);
  EXPECT_EQ(state.PictureCount, 1);
  EXPECT_EQ(Picture(1).StreamStart, 0x3000u) << "later entries keep their content";
}

}  // namespace
}  // namespace mirvane
