// The check every stream passes before it is written into a firmware.

#include "convert/StreamValidation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FirmwareComposer.h"
#include "support/SyntheticStreams.h"

namespace mirvane {
namespace {

using test::Bytes;
using test::ReadTestData;
using ::testing::HasSubstr;

// Removes n bytes starting at `from`; from + n must not pass the end. The parameter is a copy, so
// the caller's stream stays whole for the other cases.
Bytes Cut(Bytes b, size_t from, size_t n) {
  b.erase(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
  return b;
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ValidateMpeg2Stream, CompleteStreamsGiveTheirSizeAndRate) {
  // The low four bits of the third argument to SyntheticMpeg2Picture are the frame rate code: 0x13
  // gives 3, 0x21 gives 1. Code 0 does not make a stream invalid; it passes with a rate of 0.0.
  // The NTSC rate is expected as the plain 29.97, which differs from 30000/1001 by more than
  // EXPECT_DOUBLE_EQ allows.
  struct Case {
    const char* name;
    Bytes stream;
    int width, height, code;
    double rate;
  } cases[] = {
      {"PAL", ReadTestData("pal_720x576.m2v"), 720, 576, 3, 25.0},
      {"NTSC", ReadTestData("ntsc_720x480.m2v"), 720, 480, 4, 29.97},
      {"small", ReadTestData("small_176x144.m2v"), 176, 144, 3, 25.0},
      {"smallest", test::SyntheticMpeg2Picture(352, 288, 0x13, 16), 352, 288, 3, 25.0},
      {"film rate", test::SyntheticMpeg2Picture(720, 480, 0x21, 100), 720, 480, 1, 24000.0 / 1001},
      {"forbidden rate code", test::SyntheticMpeg2Picture(720, 480, 0x20, 100), 720, 480, 0, 0.0},
  };
  for (const Case& c : cases) {
    const StreamValidation v = ValidateMpeg2Stream(c.stream);
    // An assertion, because the lines below dereference `facts`; on failure the message carries
    // the reason the validator gave.
    ASSERT_TRUE(v.facts) << c.name << ": " << v.problem;
    EXPECT_EQ(v.facts->kind, StreamKind::Mpeg2) << c.name;
    EXPECT_EQ(v.facts->width, c.width) << c.name;
    EXPECT_EQ(v.facts->height, c.height) << c.name;
    EXPECT_EQ(v.facts->frame_rate_code, c.code) << c.name;
    EXPECT_DOUBLE_EQ(v.facts->frame_rate, c.rate) << c.name;
  }
}

TEST(ValidateMpeg2Stream, IncompleteStreamsSayWhatIsMissing) {
  const Bytes pal = ReadTestData("pal_720x576.m2v");
  const Bytes small = ReadTestData("small_176x144.m2v");
  Bytes random(5000);
  uint32_t x = 12345;
  // A fixed seed gives the same garbage on each run. The multiplication wraps at 32 bits, and the
  // top byte is taken.
  for (uint8_t& b : random) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
  Bytes program_end = pal;
  // Turns the closing 00 00 01 B7 into 00 00 01 B9, so a start code still ends the stream, just
  // not the one required.
  program_end.back() = 0xB9;
  Bytes no_size = test::SyntheticMpeg2Picture(720, 576, 0x23, 100);
  // Behind the four-byte start code, width and height take 12 bits each: 720x576 is stored as 2D
  // 02 40. Clearing the first two bytes leaves 00 00 40, a width of 0 and a height of 64, so one
  // missing dimension is enough to be refused.
  no_size[4] = no_size[5] = 0;
  struct Case {
    const char* name;
    Bytes stream;
    const char* problem;
  } cases[] = {
      {"garbage", random, "does not begin with a sequence header"},
      {"empty", {}, "does not begin with a sequence header"},
      {"cut inside the header", Bytes(pal.begin(), pal.begin() + 10), "ends inside its sequence header"},
      {"cut short (a full disk)", Bytes(pal.begin(), pal.begin() + 4096), "does not end with the sequence end code"},
      {"last byte missing", Bytes(pal.begin(), pal.end() - 1), "does not end with the sequence end code"},
      {"program end code", program_end, "does not end with the sequence end code"},
      {"no picture", test::SyntheticMpeg2(720, 576, 0x23, 5000), "no picture start code"},
      {"no size", no_size, "gives no picture size"},
      // The analysis would find the first sequence only: the second one
      // would turn up as a picture of its own, over the fill.
      {"two sequences", Join(pal, small), "stands before its end"},
      {"an MPEG-4 stream", test::Mpeg4ChunkData(ReadTestData("pal_720x576.m4v")), "does not begin with a sequence header"},
  };
  for (const Case& c : cases) {
    const StreamValidation v = ValidateMpeg2Stream(c.stream);
    EXPECT_FALSE(v.facts) << c.name;
    EXPECT_THAT(v.problem, HasSubstr(c.problem)) << c.name;
  }
}

TEST(ValidateMpeg4Stream, CompleteStreamsGiveTheSizeTheAnalysisReads) {
  // The last case puts the plane start at 46 and passes, while the next test refuses 48. Together
  // they fix the end of the window, since odd distances are not taken.
  struct Case {
    const char* name;
    Bytes stream;
    int width, height;
  } cases[] = {
      {"PAL from the encoder", test::Mpeg4ChunkData(ReadTestData("pal_720x576.m4v")), 720, 576},
      {"NTSC from the encoder", test::Mpeg4ChunkData(ReadTestData("ntsc_720x480.m4v")), 720, 480},
      {"plain header", test::SyntheticMpeg4({.width = 352, .height = 288}, 10), 352, 288},
      {"every optional field",
       test::SyntheticMpeg4({.width = 640, .height = 480, .layer_identifier = true, .verid = 2, .aspect_ratio = 15,
                             .control_parameters = true, .vbv_parameters = true, .shape = 3, .fixed_vop_rate = true},
                            10),
       640, 480},
      {"plane start at the window's end", test::SyntheticMpeg4({.width = 176, .height = 144}, 10, 46), 176, 144},
  };
  for (const Case& c : cases) {
    const StreamValidation v = ValidateMpeg4Stream(c.stream);
    ASSERT_TRUE(v.facts) << c.name << ": " << v.problem;
    EXPECT_EQ(v.facts->kind, StreamKind::Mpeg4) << c.name;
    EXPECT_EQ(v.facts->width, c.width) << c.name;
    EXPECT_EQ(v.facts->height, c.height) << c.name;
  }
}

TEST(ValidateMpeg4Stream, IncompleteStreamsSayWhatIsMissing) {
  const Bytes m4v = ReadTestData("pal_720x576.m4v");
  const Bytes data = test::Mpeg4ChunkData(m4v);
  const Bytes pal_m2v = ReadTestData("pal_720x576.m2v");
  // The layer header without the last byte before the plane start code: the
  // plane start then stands at an odd distance, where the analysis does not
  // take it.
  const size_t plane = 42 - 10;  // in the encoder's file: 42
  // Guards the offset that the cuts below rely on. The plane start code 00 00 01 B6 begins at 32
  // once the ten bytes of file header are gone, so its last byte is data[35]. With another test
  // file the cuts could miss it and the cases would test something else.
  ASSERT_EQ(data[plane + 3], 0xB6);
  // Taking out byte 31 moves the plane start from 32 to 31, an odd distance. Keeping plane + 4 =
  // 36 bytes ends the stream on the B6 itself, so the plane is found but has nothing in it.
  struct Case {
    const char* name;
    Bytes stream;
    const char* problem;
  } cases[] = {
      {"with the encoder's file header", m4v, "does not begin with a video object start code"},
      // The picture start code of MPEG-2 is the video object start code.
      {"an MPEG-2 stream from its picture start", Bytes(pal_m2v.begin() + 42, pal_m2v.end()), "no video object layer"},
      {"video object only", {0x00, 0x00, 0x01, 0x00}, "no video object layer"},
      {"odd distance", Cut(data, plane - 1, 1), "no video object plane start code"},
      {"plane start beyond the window", test::SyntheticMpeg4({}, 10, 48), "no video object plane start code"},
      {"cut right after the plane start", Bytes(data.begin(), data.begin() + plane + 4), "plane holds no data"},
      {"no size", test::SyntheticMpeg4({.width = 0, .height = 0}, 10), "gives no picture size"},
  };
  for (const Case& c : cases) {
    const StreamValidation v = ValidateMpeg4Stream(c.stream);
    EXPECT_FALSE(v.facts) << c.name;
    EXPECT_THAT(v.problem, HasSubstr(c.problem)) << c.name;
  }
}

TEST(StreamValidation, KindByTheFirstCodeOnlyOneKindHas) {
  struct Case {
    const char* name;
    Bytes bytes;
    // An empty value means the bytes do not decide. Code 00 opens a picture in MPEG-2 and a video
    // object in MPEG-4, so it cannot tell them apart, and B6 does not settle it here either. The
    // encoder's file is recognised with its header still on, although ValidateMpeg4Stream wants
    // that header removed.
    std::optional<StreamKind> kind;
  } cases[] = {
      {"MPEG-2 file", ReadTestData("small_176x144.m2v"), StreamKind::Mpeg2},
      {"MPEG-4 file", ReadTestData("ntsc_720x480.m4v"), StreamKind::Mpeg4},
      {"MPEG-4 chunk data", test::SyntheticMpeg4({}, 10), StreamKind::Mpeg4},
      {"no start code", Bytes(100, 0x47), std::nullopt},
      {"picture starts only", {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xB6}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeKind(c.bytes), c.kind) << c.name;
}

TEST(StreamValidation, FormatsMatchOnSizeAndMpeg2Rate) {
  const PictureRecord pal{.Kind = StreamKind::Mpeg2, .Width = 720, .Height = 576, .FrameRate = 25.0};
  // The record has a rate of 29.97 while the matching facts below have 0.0, which shows that the
  // rate is not compared for MPEG-4.
  const PictureRecord ntsc4{.Kind = StreamKind::Mpeg4, .Width = 720, .Height = 480, .FrameRate = 29.97};
  struct Case {
    StreamFacts facts;
    // A reference, so the records above must outlive the table. The facts beside it are filled by
    // position: kind, width, height, rate code, rate.
    const PictureRecord& picture;
    bool matches;
    const char* described;
  } cases[] = {
      {{StreamKind::Mpeg2, 720, 576, 3, 25.0}, pal, true, "720x576, 25.00 fps"},
      {{StreamKind::Mpeg2, 720, 576, 4, 29.97}, pal, false, "720x576, 29.97 fps"},
      {{StreamKind::Mpeg2, 176, 144, 3, 25.0}, pal, false, "176x144, 25.00 fps"},
      {{StreamKind::Mpeg2, 720, 576, 0, 0.0}, pal, false, "720x576, frame rate code 0"},
      // An MPEG-4 stream carries no rate the analysis reads.
      {{StreamKind::Mpeg4, 720, 480, 0, 0.0}, ntsc4, true, "720x480"},
      {{StreamKind::Mpeg4, 720, 576, 0, 0.0}, ntsc4, false, "720x576"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPicture(c.facts, c.picture), c.matches) << c.described;
    EXPECT_EQ(DescribeFormat(c.facts), c.described);
  }
  EXPECT_EQ(DescribePicture(pal), "720x576, 25.00 fps");
  // The rate in the record is left out for MPEG-4, so both descriptions of a matching pair read
  // the same.
  EXPECT_EQ(DescribePicture(ntsc4), "720x480");
}

}  // namespace
}  // namespace mirvane
