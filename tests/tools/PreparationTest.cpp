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
#include "tools/TestBmp.h"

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

// A smooth colour picture, under one cycle across the frame each way: at
// any point Lanczos scaling gives the picture's own value there, so a frame
// of it can be computed in double precision without any scaler.
struct SmoothPicture {
  int width, height;
  // Full-range R, G, B at (x, y), in the picture's pixels (centres at .0).
  void At(double x, double y, double rgb[3]) const {
    const double u = x / width, v = y / height, tau = 6.283185307179586;
    rgb[0] = 128 + 100 * std::sin(tau * (0.8 * u + 0.3 * v));
    rgb[1] = 128 + 90 * std::cos(tau * (0.5 * u - 0.7 * v));
    rgb[2] = 128 + 80 * std::sin(tau * (0.2 * u + 0.9 * v) + 1);
  }
  std::vector<uint8_t> Rgb() const {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        double c[3];
        At(x, y, c);
        for (double v : c) rgb.push_back(static_cast<uint8_t>(std::lround(v)));
      }
    return rgb;
  }
};

// BT.601 video levels of full-range R, G, B.
void VideoLevels(const double rgb[3], double yuv[3]) {
  const double y = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
  yuv[0] = 16 + y * 219 / 255;
  yuv[1] = 128 + (rgb[2] - y) / 1.772 * 224 / 255;
  yuv[2] = 128 + (rgb[0] - y) / 1.402 * 224 / 255;
}

struct Errors {
  double luma_rms = 0, chroma_rms = 0, luma_max = 0;
};

// The frame's errors against the picture's exact frame at video levels:
// luma at each pixel centre, chroma at MPEG-2's sites (even columns, between
// the rows); `exact_luma` gives the luma of a pixel. Pixels within four of
// the frame's edge are left out (the scaler repeats the edge there).
template <typename ExactLuma>
Errors ErrorsAgainst(const std::vector<uint8_t>& frame, const SmoothPicture& picture, int width, int height,
                     ExactLuma exact_luma) {
  const double sx = static_cast<double>(picture.width) / width, sy = static_cast<double>(picture.height) / height;
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  Errors e;
  double luma = 0, chroma = 0;
  int luma_count = 0, chroma_count = 0;
  for (int y = 4; y < height - 4; ++y)
    for (int x = 4; x < width - 4; ++x) {
      const double d = frame[static_cast<size_t>(y) * width + x] - exact_luma(x, y);
      luma += d * d;
      e.luma_max = std::max(e.luma_max, std::abs(d));
      ++luma_count;
    }
  for (int j = 2; j < ch - 2; ++j)
    for (int i = 2; i < cw - 2; ++i) {
      double rgb[3], yuv[3];
      picture.At((2 * i + 0.5) * sx - 0.5, (2 * j + 1) * sy - 0.5, rgb);
      VideoLevels(rgb, yuv);
      const size_t at = static_cast<size_t>(width) * height + static_cast<size_t>(j) * cw + i;
      for (int c = 0; c < 2; ++c) {
        const double d = frame[at + static_cast<size_t>(c) * cw * ch] - yuv[1 + c];
        chroma += d * d;
        ++chroma_count;
      }
    }
  e.luma_rms = std::sqrt(luma / luma_count);
  e.chroma_rms = std::sqrt(chroma / chroma_count);
  return e;
}

TEST(Preparation, TheFrameIsTheExactConversionRoundedOnce) {
  // Against a frame computed in double precision, the second pass's frame
  // errs by its one rounding only, where the JPEG it writes, decoded and
  // converted, adds the JPEG's loss and two more roundings. Unscaled, every
  // luma sample is the exact level of its BMP pixel rounded to the nearest.
  struct Case {
    const char* name;
    int src_w, src_h, width, height;
  } cases[] = {{"unscaled", 720, 576, 720, 576}, {"down", 1000, 700, 720, 576}, {"up", 352, 240, 720, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const SmoothPicture picture{c.src_w, c.src_h};
    const std::vector<uint8_t> rgb = picture.Rgb();
    const std::string bmp = dir.Write("jpgres.bmp", Bmp24(c.src_w, c.src_h, rgb));
    const std::string jpg = dir.File("jpgres.jpg");
    auto run = RunProgram(PVW32CON_PROGRAM, {bmp, "-j", "--jq100", "--o", jpg, "--X" + std::to_string(c.width),
                                             "--Y" + std::to_string(c.height)});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto frame_of = [&](const std::string& path) {
      const auto made = RunProgram(JPEG2YUV_OWN_PROGRAM, {"-Ip", "-L0", "-n1", "-v0", "-f25", "-j", path});
      EXPECT_EQ(made.status, 0) << made.err;
      const size_t header = made.out.find("FRAME\n") + 6;
      return std::vector<uint8_t>(made.out.begin() + static_cast<std::ptrdiff_t>(header), made.out.end());
    };
    const std::vector<uint8_t> ours = frame_of(jpg);
    const std::vector<uint8_t> decoded = frame_of(dir.Write("plain.jpg", WithoutApp9(*ReadBytes(jpg))));
    const size_t size = static_cast<size_t>(c.width) * c.height + 2 * static_cast<size_t>((c.width + 1) / 2) * ((c.height + 1) / 2);
    ASSERT_EQ(ours.size(), size);
    ASSERT_EQ(decoded.size(), size);
    const bool unscaled = c.src_w == c.width && c.src_h == c.height;
    const auto exact_luma = [&](int x, int y) {
      double yuv[3], v[3];
      if (unscaled) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * c.width + x) * 3];
        v[0] = p[0], v[1] = p[1], v[2] = p[2];
      } else {
        picture.At((x + 0.5) * c.src_w / c.width - 0.5, (y + 0.5) * c.src_h / c.height - 0.5, v);
      }
      VideoLevels(v, yuv);
      return yuv[0];
    };
    const Errors mine = ErrorsAgainst(ours, picture, c.width, c.height, exact_luma);
    const Errors theirs = ErrorsAgainst(decoded, picture, c.width, c.height, exact_luma);
    // Rounding alone leaves 0.29 levels (RMS); the BMP's own 8-bit steps,
    // scaled, up to another 0.2.
    EXPECT_LT(mine.luma_rms, unscaled ? 0.30 : 0.36);
    EXPECT_LT(mine.chroma_rms, 0.36);
    if (unscaled) {
      EXPECT_LE(mine.luma_max, 0.52);
    }
    EXPECT_LT(mine.luma_rms, theirs.luma_rms);
    EXPECT_LT(mine.chroma_rms, theirs.chroma_rms);
  }
}

}  // namespace
}  // namespace mirvane::test
