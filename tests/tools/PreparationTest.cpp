// The frame the JPEG conversion hands to the MPEG encoders, made as the
// conversion makes it: pvw32con's two passes (BMP, then a JPEG of the
// picture's size) and jpeg2yuv. It is judged against an independent
// preparation of the same photo: ffmpeg's Lanczos scale to video levels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/MediaChecks.h"

namespace mirvane::test {
namespace {

using ::testing::StartsWith;

// The prepared frame's samples (Y, then Cb, then Cr), without the header.
std::vector<uint8_t> PreparedFrame(const TempDir& dir, const std::string& photo, int width, int height) {
  const std::string bmp = dir.File("jpgres.bmp"), jpg = dir.File("jpgres.jpg");
  auto run = RunProgram(PVW32CON_PROGRAM, {photo, "-w", "--jh", "--o", bmp, "--24"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = RunProgram(PVW32CON_PROGRAM, {bmp, "-j", "--jq100", "--o", jpg, "--X" + std::to_string(width),
                                      "--Y" + std::to_string(height)});
  EXPECT_EQ(run.status, 0) << run.err;
  run = RunProgram(JPEG2YUV_OWN_PROGRAM, {"-Ip", "-L0", "-n1", "-v0", "-f25", "-j", jpg});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) +
                             " F25:1 Ip A1:1 C420mpeg2\nFRAME\n";
  EXPECT_THAT(run.out, StartsWith(header));
  if (run.out.size() != header.size() + static_cast<size_t>(width) * height * 3 / 2) return {};
  return std::vector<uint8_t>(run.out.begin() + static_cast<std::ptrdiff_t>(header.size()), run.out.end());
}

double Mean(const std::vector<uint8_t>& samples, size_t from, size_t count) {
  double sum = 0;
  for (size_t k = from; k < from + count; ++k) sum += samples[k];
  return sum / static_cast<double>(count);
}

TEST(Preparation, AFlatGreyPhotoKeepsItsLevelWithoutAColourCast) {
  // Scaled down and up: a filter's weights that do not sum to one, or a
  // conversion that rounds one way, show as a level error or a tint.
  struct Case {
    int grey, width, height;
  } cases[] = {{0x80, 720, 576}, {0x40, 720, 480}, {0xC8, 352, 288}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grey);
    TempDir dir;
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%02X%02X%02X", c.grey, c.grey, c.grey);
    const auto made = RunProgram(FFMPEG_PROGRAM, {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                  std::string("color=c=") + colour + ":s=1000x700", "-frames:v",
                                                  "1", "-q:v", "1", dir.File("grey.jpg")});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto frame = PreparedFrame(dir, dir.File("grey.jpg"), c.width, c.height);
    const size_t luma = static_cast<size_t>(c.width) * c.height, chroma = luma / 4;
    ASSERT_EQ(frame.size(), luma + 2 * chroma);
    const double exact = 16 + c.grey * 219.0 / 255;
    EXPECT_NEAR(Mean(frame, 0, luma), exact, 0.25);
    EXPECT_NEAR(Mean(frame, luma, chroma), 128.0, 0.25) << "Cb";
    EXPECT_NEAR(Mean(frame, luma + chroma, chroma), 128.0, 0.25) << "Cr";
  }
}

TEST(Preparation, AScaledPhotoIsTheLanczosScaleOfIt) {
  // A detailed picture (ffmpeg's test pattern: fine lines, text, colour
  // bars) scaled down to PAL and up to NTSC. Luma is held to the Lanczos
  // scale (a soft enlarging filter gave 41 dB); chroma only loosely, as the
  // reference scales the JPEG's own 4:2:0 planes, not its RGB picture.
  struct Case {
    int src_w, src_h, width, height;
    double luma_db, chroma_db;
  } cases[] = {{1280, 960, 720, 576, 48.0, 33.0}, {480, 320, 720, 480, 43.5, 33.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src_w);
    TempDir dir;
    const std::string photo = dir.File("photo.jpg");
    FfmpegTestPicture(c.src_w, c.src_h, photo, false);
    const auto ours = PreparedFrame(dir, photo, c.width, c.height);
    const std::string reference = dir.File("reference.y4m");
    const auto made =
        RunProgram(FFMPEG_PROGRAM, {"-v", "error", "-y", "-i", photo, "-vf",
                                    "scale=" + std::to_string(c.width) + ":" + std::to_string(c.height) +
                                        ":flags=lanczos+accurate_rnd+full_chroma_int+full_chroma_inp,format=yuv420p",
                                    "-frames:v", "1", reference});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto theirs = FfmpegDecode(reference, "yuv420p");
    const size_t luma = static_cast<size_t>(c.width) * c.height;
    ASSERT_EQ(ours.size(), theirs.size());
    ASSERT_EQ(ours.size(), luma * 3 / 2);
    EXPECT_GT(Psnr({ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(luma)},
                   {theirs.begin(), theirs.begin() + static_cast<std::ptrdiff_t>(luma)}),
              c.luma_db);
    EXPECT_GT(Psnr({ours.begin() + static_cast<std::ptrdiff_t>(luma), ours.end()},
                   {theirs.begin() + static_cast<std::ptrdiff_t>(luma), theirs.end()}),
              c.chroma_db);
  }
}

}  // namespace
}  // namespace mirvane::test
