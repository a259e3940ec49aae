// jpeg2yuv as the conversion runs it: a JPEG in, one YUV4MPEG2 frame at
// video levels out, for the MPEG encoders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/MediaChecks.h"

namespace mirvane::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A JPEG of one flat colour made by ffmpeg (full-range, finest quantizer).
std::string FlatJpeg(const TempDir& dir, const std::string& colour, int width, int height) {
  const std::string path = dir.File("flat.jpg");
  const auto run = RunProgram(FFMPEG_PROGRAM, {"-v", "error", "-y", "-f", "lavfi", "-i",
                                               "color=c=" + colour + ":s=" + std::to_string(width) + "x" +
                                                   std::to_string(height),
                                               "-frames:v", "1", "-q:v", "1", path});
  EXPECT_EQ(run.status, 0) << run.err;
  return path;
}

double Mean(const std::string& bytes, size_t from, size_t count) {
  double sum = 0;
  for (size_t k = from; k < from + count; ++k) sum += static_cast<uint8_t>(bytes[k]);
  return sum / static_cast<double>(count);
}

TEST(Jpeg2yuv, AFlatGreyKeepsItsLevelWithoutAColourCast) {
  // Full-range grey g is 16 + g * 219 / 255 at video levels, chroma 128.
  // The JPEG stores the grey exactly (ffmpeg's full-range luma, neutral
  // chroma), so every difference is the conversion's.
  for (int grey : {0x20, 0x80, 0xE0}) {
    SCOPED_TRACE(grey);
    TempDir dir;
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%02X%02X%02X", grey, grey, grey);
    const auto run = RunProgram(JPEG2YUV_OWN_PROGRAM,
                                {"-Ip", "-L0", "-n1", "-v0", "-f25", "-j", FlatJpeg(dir, colour, 64, 48)});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string header = "YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420mpeg2\nFRAME\n";
    ASSERT_THAT(run.out, StartsWith(header));
    ASSERT_EQ(run.out.size(), header.size() + 64 * 48 * 3 / 2);
    // Every sample at the nearest level (mjpegtools' rounded down: 125 for
    // 0x80 instead of 126, 0.93 of a level too dark).
    EXPECT_DOUBLE_EQ(Mean(run.out, header.size(), 64 * 48), std::round(16 + grey * 219.0 / 255));
    EXPECT_NEAR(Mean(run.out, header.size() + 64 * 48, 32 * 24), 128.0, 0.25) << "Cb";
    EXPECT_NEAR(Mean(run.out, header.size() + 64 * 48 + 32 * 24, 32 * 24), 128.0, 0.25) << "Cr";
  }
}

TEST(Jpeg2yuv, APictureIsTheOneAnIndependentDecoderSees) {
  TempDir dir;
  FfmpegTestPicture(352, 288, dir.File("pattern.jpg"), false);
  const auto run = RunProgram(JPEG2YUV_OWN_PROGRAM,
                              {"-Ip", "-L0", "-n1", "-v0", "-f29.97", "-j", dir.File("pattern.jpg")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string header = "YUV4MPEG2 W352 H288 F30000:1001 Ip A1:1 C420mpeg2\nFRAME\n";
  ASSERT_THAT(run.out, StartsWith(header));
  const std::vector<uint8_t> ours(run.out.begin() + static_cast<std::ptrdiff_t>(header.size()), run.out.end());
  const std::vector<uint8_t> theirs = FfmpegDecode(dir.File("pattern.jpg"), "yuv420p");
  ASSERT_EQ(ours.size(), theirs.size());
  // The luma plane: the same picture (the two differ in chroma siting and
  // filtering only).
  const std::vector<uint8_t> our_luma(ours.begin(), ours.begin() + 352 * 288);
  const std::vector<uint8_t> their_luma(theirs.begin(), theirs.begin() + 352 * 288);
  EXPECT_GT(Psnr(our_luma, their_luma), 40.0);
}

TEST(Jpeg2yuv, RefusesWhatItCannotRead) {
  TempDir dir;
  dir.Write("bad.jpg", std::vector<uint8_t>(100, 0x42));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"-Ip", "-L0", "-n1", "-v0", "-f25", "-j", dir.File("missing.jpg")}, 1, "cannot open"},
      {{"-Ip", "-L0", "-n1", "-v0", "-f25", "-j", dir.File("bad.jpg")}, 1, "cannot decode the JPEG"},
      {{"-Ip", "-L0", "-n1", "-v0", "-f24", "-j", dir.File("bad.jpg")}, 2, ""},
      {{"-Ip", "-L0", "-n2", "-v0", "-f25", "-j", dir.File("bad.jpg")}, 2, ""},
  };
  for (const Case& c : cases) {
    const auto run = RunProgram(JPEG2YUV_OWN_PROGRAM, c.args);
    EXPECT_EQ(run.status, c.status) << c.args[4];
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_TRUE(run.out.empty());
  }
}

}  // namespace
}  // namespace mirvane::test
