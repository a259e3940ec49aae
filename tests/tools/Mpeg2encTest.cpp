// mpeg2enc as the conversion runs it: one YUV4MPEG2 frame on standard input,
// a one-picture MPEG-2 stream out whose length follows "-b" up to the
// decoder's buffer, with the frame's size and rate and the aspect code asked
// for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/MediaChecks.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// In bytes, 224 * 1024. From here on a higher rate no longer raises the expected length.
constexpr int64_t kLargestStill = 229376;

// One frame of ffmpeg's test pattern as a YUV4MPEG2 stream, as jpeg2yuv
// writes it.
std::string Y4mStream(int width, int height, const std::string& rate) {
  // The directory goes away on return, so the samples are read into memory first.
  TempDir dir;
  FfmpegTestPicture(width, height, dir.File("frame.yuv"), true);
  const std::vector<uint8_t> samples = *ReadBytes(dir.File("frame.yuv"));
  // The samples follow the FRAME line directly: 720 * 576 * 3 / 2 = 622080 bytes for a PAL frame.
  return "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" + rate +
         " Ip A1:1 C420jpeg\nFRAME\n" + std::string(samples.begin(), samples.end());
}

// The stream is empty when the encoder wrote no file, so tests check the status or the size before
// looking into it.
struct Encoded {
  int status;
  std::string err;
  std::vector<uint8_t> stream;
};

Encoded Encode(const std::string& y4m, int64_t kbits, const std::string& aspect = "2", const std::string& norm = "p") {
  TempDir dir;
  // The norm also picks the -f value: 3 for "p", 8 for anything else. The frame itself goes in as
  // standard input.
  const auto run = RunProgram(MPEG2ENC_PROGRAM,
                              {"-f", norm == "p" ? "3" : "8", "-n", norm, "-b", std::to_string(kbits), "-r", "16", "-a",
                               aspect, "-v", "0", "-o", dir.File("out.m2v")},
                              y4m);
  return {run.status, run.err, ReadBytes(dir.File("out.m2v")).value_or(std::vector<uint8_t>{})};
}

TEST(Mpeg2enc, TheOutputGrowsWithTheRateAndFillsItsBudgetUpToTheDecodersBuffer) {
  // 25 fps: one kbit/s is 5 bytes of budget.
  const std::string y4m = Y4mStream(720, 576, "25:1");
  // A budget of 5 bytes is too small for a picture, so this is the shortest stream the encoder can
  // make of the frame.
  const size_t coarsest = Encode(y4m, 1).stream.size();
  // Asks for 5,000,000 bytes, far beyond the buffer, and so gives the longest stream.
  const size_t finest = Encode(y4m, 1'000'000).stream.size();
  ASSERT_GT(coarsest, 0u);
  EXPECT_LE(finest, static_cast<size_t>(kLargestStill));
  size_t previous = 0;
  // Seven rates, with budgets from 5000 bytes up to 160000 at 32000 kbit/s. Only the last, 64000,
  // asks for more than the buffer (320000 bytes) and is held to 229376.
  for (int64_t kbits = 1000; kbits <= 64000; kbits *= 2) {
    SCOPED_TRACE(kbits);
    const Encoded e = Encode(y4m, kbits);
    ASSERT_EQ(e.status, 0) << e.err;
    const size_t budget = static_cast<size_t>(std::min<int64_t>(kbits * 5, kLargestStill));
    const size_t size = e.stream.size();
    EXPECT_GE(size, previous) << "never shorter at a higher rate";
    EXPECT_GT(size, 0u);
    // Going over the budget is allowed only where the encoder cannot make the picture any shorter.
    EXPECT_TRUE(size <= budget || size == coarsest) << size << " bytes for a budget of " << budget;
    // At least 99% of the budget must be used: at 8000 kbit/s, 39600 of 40000 bytes. Less is
    // accepted only when the picture is already at its longest.
    EXPECT_TRUE(size * 1000 >= budget * 990 || size == finest) << size << " bytes for a budget of " << budget;
    previous = size;
  }
}

// A 720x576 frame of fine detail everywhere (a grain no quantizer step keeps
// within the decoder's buffer, like grass or gravel), as raw 4:2:0 samples.
std::vector<uint8_t> GrainSamples() {
  constexpr int kWidth = 720, kHeight = 576;
  std::vector<uint8_t> samples(kWidth * kHeight * 3 / 2);
  uint32_t noise = 2027;
  for (size_t k = 0; k < samples.size(); ++k) {
    noise = noise * 1103515245u + 12345u;
    const int x = static_cast<int>(k % kWidth), y = static_cast<int>(k / kWidth);
    samples[k] = static_cast<uint8_t>(std::clamp(96 + (x + 2 * y) % 64 + static_cast<int>(noise >> 26), 16, 235));
  }
  return samples;
}

TEST(Mpeg2enc, ADetailedPictureFillsTheDecodersBufferAndLooksBetterForIt) {
  // The encoder's rate control may not shorten a long picture behind the
  // budget's back: a picture at the cap uses the whole buffer it may, and is
  // the better picture for the bytes.
  const std::vector<uint8_t> samples = GrainSamples();
  const std::string y4m =
      "YUV4MPEG2 W720 H576 F25:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(samples.begin(), samples.end());
  TempDir dir;
  double psnr_at_half = 0;
  for (const int64_t budget : {kLargestStill / 2, kLargestStill}) {
    SCOPED_TRACE(budget);
    const Encoded e = Encode(y4m, budget / 5);  // 25 fps: 5 bytes a kbit/s
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_LE(e.stream.size(), static_cast<size_t>(budget));
    EXPECT_GE(e.stream.size() * 100, static_cast<size_t>(budget) * 95) << e.stream.size() << " bytes";
    const std::string path = dir.Write(std::to_string(budget) + ".m2v", e.stream);
    const double psnr = Psnr(FfmpegDecode(path, "yuv420p"), samples);
    if (budget == kLargestStill) {
      EXPECT_GT(psnr, psnr_at_half + 1.0) << "twice the bytes, hardly a better picture";
    }
    psnr_at_half = psnr;
  }
}

TEST(Mpeg2enc, WritesOnePictureOfTheFramesSizeRateAndAspect) {
  struct Case {
    int width, height;
    const char* y4m_rate;
    const char* norm;
    const char* aspect;
    // The aspect code is in the upper four bits and the rate code in the lower four: 0x34 is
    // aspect 3 with rate code 4, which stands for 30000/1001.
    uint8_t rate_byte;  // aspect code and frame rate code of the sequence header
    const char* ffprobe_rate;
    const char* ffprobe_aspect;
  } cases[] = {
      {720, 576, "25:1", "p", "2", 0x23, "25/1", "4:3"},
      {720, 480, "30000:1001", "n", "3", 0x34, "30000/1001", "16:9"},
      {352, 288, "25:1", "p", "1", 0x13, "25/1", "11:9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const std::string y4m = Y4mStream(c.width, c.height, c.y4m_rate);
    const Encoded e = Encode(y4m, 8000, c.aspect, c.norm);
    ASSERT_EQ(e.status, 0) << e.err;
    // Guards the fixed offsets read below.
    ASSERT_GT(e.stream.size(), 64u);
    // The start code of a sequence header; the size, aspect and rate follow it.
    EXPECT_THAT(std::vector<uint8_t>(e.stream.begin(), e.stream.begin() + 4), ElementsAre(0, 0, 1, 0xB3));
    EXPECT_EQ(e.stream[7], c.rate_byte);
    EXPECT_THAT(std::vector<uint8_t>(e.stream.end() - 4, e.stream.end()), ElementsAre(0, 0, 1, 0xB7));
    TempDir dir;
    const std::string path = dir.File("out.m2v");
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(e.stream.data(), 1, e.stream.size(), f);
      // Closing writes out the buffered bytes, so it must happen before ffprobe and ffmpeg open
      // the file.
      std::fclose(f);
    }
    EXPECT_EQ(FfprobeValue(path, "width"), std::to_string(c.width));
    EXPECT_EQ(FfprobeValue(path, "height"), std::to_string(c.height));
    EXPECT_EQ(FfprobeValue(path, "r_frame_rate"), c.ffprobe_rate);
    // Aspect code 1 means square samples, so the picture's shape is its size: 352 / 288 = 11 / 9.
    EXPECT_EQ(FfprobeValue(path, "display_aspect_ratio"), c.ffprobe_aspect);
    // One picture, and it is the frame: an independent decoder sees it.
    const std::vector<uint8_t> decoded = FfmpegDecode(path, "yuv420p");
    // Counts back from the end of the input to leave out its text header, whose length varies with
    // the size and rate.
    const std::vector<uint8_t> source(y4m.end() - static_cast<std::ptrdiff_t>(decoded.size()), y4m.end());
    ASSERT_EQ(decoded.size(), static_cast<size_t>(c.width * c.height * 3 / 2));
    EXPECT_GT(Psnr(decoded, source), 30.0);
  }
}

TEST(Mpeg2enc, RefusesWhatItCannotEncode) {
  // The valid frame behind the cut and option rows, so those fail for their own reason only.
  const std::string good = Y4mStream(176, 144, "25:1");
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> extra;  // more arguments
    // In these rows 1 stands for input that cannot be encoded and 2 for a wrong command line. An
    // empty message matches any error text.
    int status;
    const char* message;
  } cases[] = {
      {"not YUV4MPEG2", std::string(5000, 'x'), {}, 1, "not a YUV4MPEG2 stream"},
      {"4:4:4", "YUV4MPEG2 W16 H16 F25:1 C444\nFRAME\n" + std::string(768, '\x80'), {}, 1, "only 4:2:0"},
      {"cut short", good.substr(0, good.size() / 2), {}, 1, "ends inside the first frame"},
      {"no frame", "YUV4MPEG2 W16 H16 F25:1\n", {}, 1, "ends inside the frame header"},
      {"an option it does not take", good, {"-q", "3"}, 2, ""},
      {"an aspect code out of range", good, {"-a", "5"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> args = {"-f", "3", "-n", "p", "-b", "7000", "-o", dir.File("out.m2v")};
    // Added after the valid arguments, so each option row differs from a good command line only by
    // its extra pair.
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto run = RunProgram(MPEG2ENC_PROGRAM, args, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    // Even an empty output file fails this check, since ReadBytes returns nothing only when the
    // file cannot be opened.
    EXPECT_FALSE(ReadBytes(dir.File("out.m2v")).has_value()) << "nothing written";
  }
}

}  // namespace
}  // namespace mirvane::test
