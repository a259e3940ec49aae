// xvid_encraw as the conversion runs it: one raw I420 frame in, an MPEG-4
// intra picture out, in the form the firmware tool finds again, smaller as
// the quantizer rises.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "support/RunProgram.h"
#include "xvid_encraw/QuantizerMix.h"
#include "support/TempDir.h"
#include "tools/MediaChecks.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::vector<std::string> EncodeArgs(const std::string& raw, const std::string& q, int w, int h,
                                    const std::string& fps, const std::string& out) {
  return {"-i", raw, "-type", "0", "-single", "-cq", q, "-w", std::to_string(w), "-h",
          std::to_string(h), "-framerate", fps, "-frames", "1", "-lumimasking", "-qtype", "0", "-o", out};
}

std::vector<std::string> EncodeArgs(const std::string& raw, int q, int w, int h, const std::string& fps,
                                    const std::string& out) {
  return EncodeArgs(raw, std::to_string(q), w, h, fps, out);
}

// The layout the firmware tool finds an MPEG-4 picture by: the fixed 10-byte
// header, the video object start code at byte 10, and the first plane start
// code at an even distance of at most 60 bytes from the layer start code.
void ExpectFoundAgain(const std::vector<uint8_t>& m4v) {
  ASSERT_GT(m4v.size(), 64u);
  EXPECT_THAT(std::vector<uint8_t>(m4v.begin(), m4v.begin() + 10),
              ElementsAre(0x00, 0x00, 0x01, 0xB0, 0xF5, 0x00, 0x00, 0x01, 0xB5, 0x09));
  EXPECT_THAT(std::vector<uint8_t>(m4v.begin() + 10, m4v.begin() + 14), ElementsAre(0x00, 0x00, 0x01, 0x00));
  const std::size_t layer = FindStartCode(m4v, 0x20, 0xF0, 14);
  ASSERT_NE(layer, std::string::npos);
  const std::size_t plane = FindStartCode(m4v, 0xB6, 0xFF, layer);
  ASSERT_NE(plane, std::string::npos);
  EXPECT_EQ((plane - layer) % 2, 0u) << "plane start code at " << plane << ", layer at " << layer;
  EXPECT_LE(plane - layer, 60u);
}

struct FrameCase {
  int width;
  int height;
  const char* fps;
  const char* rate;  // as ffprobe reports it
  friend std::ostream& operator<<(std::ostream& out, const FrameCase& c) {
    return out << c.width << "x" << c.height << "@" << c.fps;
  }
};

class XvidEncrawFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(XvidEncrawFrames, WritesAStreamTheFirmwareToolFindsAgain) {
  const FrameCase& c = GetParam();
  TempDir dir;
  FfmpegTestPicture(c.width, c.height, dir.File("frame.yuv"), true);
  const auto run = RunProgram(XVID_ENCRAW_PROGRAM, EncodeArgs(dir.File("frame.yuv"), 4, c.width, c.height, c.fps,
                                                              dir.File("out.m4v")));
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectFoundAgain(*ReadBytes(dir.File("out.m4v")));

  // An independent decoder sees the size, the rate and the picture.
  EXPECT_EQ(FfprobeValue(dir.File("out.m4v"), "width"), std::to_string(c.width));
  EXPECT_EQ(FfprobeValue(dir.File("out.m4v"), "height"), std::to_string(c.height));
  EXPECT_EQ(FfprobeValue(dir.File("out.m4v"), "r_frame_rate"), c.rate);
  const auto decoded = FfmpegDecode(dir.File("out.m4v"), "yuv420p");
  const auto source = *ReadBytes(dir.File("frame.yuv"));
  ASSERT_EQ(decoded.size(), source.size());
  EXPECT_GE(Psnr(decoded, source), 35.0);
}

INSTANTIATE_TEST_SUITE_P(Frames, XvidEncrawFrames,
                         ::testing::Values(FrameCase{720, 576, "25", "25/1"},
                                           FrameCase{720, 480, "29.97", "30000/1001"},
                                           FrameCase{176, 144, "25", "25/1"}));

// The conversion's size search halves a quantizer interval, which only works
// when a higher quantizer never gives a larger picture.
TEST(XvidEncraw, SizeFallsAsTheQuantizerRises) {
  TempDir dir;
  FfmpegTestPicture(720, 576, dir.File("frame.yuv"), true);
  std::vector<std::size_t> sizes;
  const std::vector<int> quantizers = {1, 2, 3, 4, 6, 8, 12, 16, 20, 22, 24, 26, 28, 30, 31};
  for (int q : quantizers) {
    const auto run = RunProgram(XVID_ENCRAW_PROGRAM, EncodeArgs(dir.File("frame.yuv"), q, 720, 576, "25",
                                                                dir.File("out.m4v")));
    ASSERT_EQ(run.status, 0) << run.err;
    sizes.push_back(ReadBytes(dir.File("out.m4v"))->size());
  }
  for (std::size_t i = 1; i < sizes.size(); ++i) {
    EXPECT_LE(sizes[i], sizes[i - 1]) << "quantizer " << quantizers[i] << " after " << quantizers[i - 1];
  }
  EXPECT_GT(sizes[1], 2 * sizes.back());  // quantizer 2 against 31
}

// The search may step past 31 when nothing fits; those attempts give the
// quantizer-31 picture rather than no file.
TEST(XvidEncraw, QuantizerAbove31EncodesAs31) {
  TempDir dir;
  FfmpegTestPicture(176, 144, dir.File("frame.yuv"), true);
  ASSERT_EQ(RunProgram(XVID_ENCRAW_PROGRAM, EncodeArgs(dir.File("frame.yuv"), 31, 176, 144, "25", dir.File("a"))).status, 0);
  ASSERT_EQ(RunProgram(XVID_ENCRAW_PROGRAM, EncodeArgs(dir.File("frame.yuv"), 40, 176, 144, "25", dir.File("b"))).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("a")), ReadBytes(dir.File("b")));
}

TEST(XvidEncraw, ShortFrameFailsWithoutOutput) {
  TempDir dir;
  dir.Write("frame.yuv", std::vector<uint8_t>(176 * 144 * 3 / 2 - 1, 0x80));
  const auto run = RunProgram(XVID_ENCRAW_PROGRAM, EncodeArgs(dir.File("frame.yuv"), 4, 176, 144, "25", dir.File("out.m4v")));
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr(dir.File("frame.yuv")));
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("frame.yuv"));
}

// libxvidcore takes even sizes only; an odd one (a firmware picture may
// declare any) ends as a failure of the program with no output, not as a
// crash. Found by the fuzz target as a 79 x 79 frame.
TEST(XvidEncraw, OddSizeFailsWithoutOutput) {
  const std::pair<int, int> sizes[] = {{79, 79}, {17, 16}, {16, 17}};
  for (const auto& [w, h] : sizes) {
    TempDir dir;
    dir.Write("frame.yuv", std::vector<uint8_t>(static_cast<size_t>(w + 1) * (h + 1) * 3 / 2, 0x80));
    const auto run = RunProgram(XVID_ENCRAW_PROGRAM, EncodeArgs(dir.File("frame.yuv"), 8, w, h, "30", dir.File("out.m4v")));
    EXPECT_EQ(run.status, 1) << w << "x" << h;
    EXPECT_THAT(run.err, HasSubstr("refused")) << w << "x" << h;
    EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("frame.yuv")) << w << "x" << h;
  }
}

TEST(XvidEncraw, RejectsOtherCommandLines) {
  TempDir dir;
  const std::string raw = dir.Write("frame.yuv", std::vector<uint8_t>(176 * 144 * 3 / 2, 0x80));
  const std::string out = dir.File("out.m4v");
  auto with = [&](std::size_t at, const std::string& value) {
    auto args = EncodeArgs(raw, 4, 176, 144, "25", out);
    args[at] = value;
    return args;
  };
  auto extra = EncodeArgs(raw, 4, 176, 144, "25", out);
  extra.push_back("-bogus");
  auto no_output = EncodeArgs(raw, 4, 176, 144, "25", out);
  no_output.resize(no_output.size() - 2);
  const std::vector<std::vector<std::string>> lines = {
      extra,               // unknown option
      no_output,           // no -o
      with(3, "1"),        // -type 1
      with(6, "0"),        // -cq 0: no fixed quantizer
      with(14, "2"),       // -frames 2
      with(17, "1"),       // -qtype 1: MPEG quantization
      with(12, "12.3"),    // a frame rate that is neither whole nor NTSC
      with(5, "--cq"),     // the option spelled with two dashes is not the one-dash option
  };
  for (const auto& args : lines) {
    const auto run = RunProgram(XVID_ENCRAW_PROGRAM, args);
    EXPECT_NE(run.status, 0) << ::testing::PrintToString(args);
    EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("frame.yuv")) << ::testing::PrintToString(args);
  }
}

// A quantizer with decimals mixes the two whole ones over the macroblocks:
// the length and the picture fall step by step from the one to the other,
// with and without luminance masking, in a stream found again and decoded
// by an independent decoder.
TEST(XvidEncraw, ADecimalQuantizerFallsBetweenTheWholeOnes) {
  TempDir dir;
  FfmpegTestPicture(720, 576, dir.File("frame.yuv"), true);
  const auto source = *ReadBytes(dir.File("frame.yuv"));
  for (bool masking : {true, false}) {
    SCOPED_TRACE(masking ? "masking" : "no masking");
    std::vector<std::size_t> sizes;
    std::vector<double> psnrs;
    const std::vector<std::string> quantizers = {"4", "4.1", "4.25", "4.5", "4.75", "4.9", "5"};
    for (const std::string& q : quantizers) {
      auto args = EncodeArgs(dir.File("frame.yuv"), q, 720, 576, "25", dir.File("out.m4v"));
      if (!masking) args.erase(std::find(args.begin(), args.end(), "-lumimasking"));
      const auto run = RunProgram(XVID_ENCRAW_PROGRAM, args);
      ASSERT_EQ(run.status, 0) << run.err;
      const auto m4v = *ReadBytes(dir.File("out.m4v"));
      ExpectFoundAgain(m4v);
      sizes.push_back(m4v.size());
      const auto decoded = FfmpegDecode(dir.File("out.m4v"), "yuv420p");
      ASSERT_EQ(decoded.size(), source.size()) << q;
      psnrs.push_back(Psnr(decoded, source));
    }
    // Within the few bytes a quantizer change in a macroblock header costs
    // (a handful of raised macroblocks may save less), each step is no
    // longer than the one before, and the whole way falls.
    for (std::size_t i = 1; i < sizes.size(); ++i) {
      EXPECT_LE(sizes[i] * 1000, sizes[i - 1] * 1002) << quantizers[i] << " after " << quantizers[i - 1];
      if (i + 1 < sizes.size()) {
        EXPECT_GT(sizes[i], sizes.back()) << quantizers[i] << " not above quantizer 5";
      }
      EXPECT_LE(psnrs[i], psnrs[i - 1] + 0.05) << quantizers[i] << " after " << quantizers[i - 1];
    }
    EXPECT_LT(sizes[3] * 100, sizes[0] * 99) << "halfway saves something";
    EXPECT_GT(sizes[3] * 100, sizes.back() * 101) << "and not all";
  }
}

// Every whole quantizer keeps its picture: decimals of zero, or too few to
// raise a macroblock, change nothing, and all of them is the next quantizer.
TEST(XvidEncraw, WholeQuantizersEncodeAsBefore) {
  TempDir dir;
  FfmpegTestPicture(176, 144, dir.File("frame.yuv"), true);  // 99 macroblocks
  auto encode = [&](const std::string& q) {
    const std::string out = dir.File("q" + q);
    EXPECT_EQ(RunProgram(XVID_ENCRAW_PROGRAM, EncodeArgs(dir.File("frame.yuv"), q, 176, 144, "25", out)).status, 0) << q;
    return *ReadBytes(out);
  };
  const auto four = encode("4");
  EXPECT_EQ(encode("4.0"), four);
  EXPECT_EQ(encode("4.004"), four) << "less than half a macroblock's worth";
  EXPECT_NE(encode("4.05"), four);
  EXPECT_EQ(encode("4.999"), encode("5"));
  EXPECT_EQ(encode("31.5"), encode("31"));
}

TEST(QuantizerMix, MixedFieldsKeepEveryStepCodable) {
  struct Case {
    const char* name;
    std::vector<int> low, high;
    std::vector<bool> raise;
    std::vector<int> mixed;
  } cases[] = {
      {"one raised", {4, 4, 4, 4}, {5, 5, 5, 5}, {false, true, false, false}, {4, 5, 4, 4}},
      {"masked fields", {4, 6, 6, 4}, {5, 8, 8, 5}, {false, true, true, false}, {4, 6, 8, 6}},
      {"a step of 4 held at 2", {4, 4, 8, 8}, {5, 5, 10, 10}, {false, false, true, true}, {4, 4, 6, 8}},
      {"a fall of 4 held at 2", {10, 4, 4}, {12, 5, 5}, {true, false, false}, {12, 10, 8}},
      {"within 1..31", {30, 31}, {31, 33}, {true, true}, {31, 31}},
      {"none raised", {3, 4, 5}, {4, 5, 6}, {false, false, false}, {3, 4, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tools::MixFields(c.low, c.high, c.raise), c.mixed) << c.name;
  }
}

// Macroblock costs: {distortion at the lower quantizer, bits}, then at the
// higher one. Added distortion per bit saved: 0 is 100 / 50 = 2, 1 saves
// nothing, 2 is 40 / 40 = 1, 3 is 20 / 10 = 2 (a tie with 0), 4 is 90 / 30 = 3.
TEST(QuantizerMix, RaisesTheLeastLossPerBitSavedFirstByTheirShareOfTheBitsSaved) {
  const std::vector<tools::MacroblockCost> low = {{10, 150}, {5, 40}, {0, 100}, {30, 60}, {10, 80}};
  const std::vector<tools::MacroblockCost> high = {{110, 100}, {9, 40}, {40, 60}, {50, 50}, {100, 50}};
  const double total = 50 + 40 + 10 + 30;
  struct Case {
    double share;
    std::vector<bool> raised;
    const char* why;
  } cases[] = {
      {0.0, {false, false, false, false, false}, "none"},
      {19.9 / total, {false, false, false, false, false}, "the first counts from its middle"},
      {20.1 / total, {false, false, true, false, false}, "the least loss per bit first"},
      {64.9 / total, {false, false, true, false, false}, "each counts up to its middle"},
      {65.1 / total, {true, false, true, false, false}, "the tie goes to the earlier macroblock"},
      {95.1 / total, {true, false, true, true, false}, ""},
      {0.999, {true, false, true, true, true}, "one that saves nothing is never raised"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tools::RaisedMacroblocks(low, high, c.share), c.raised) << c.share * total << " bits: " << c.why;
  }
}

// The size search relies on a larger share never coding a macroblock finer:
// every share raises what each smaller share raises.
TEST(QuantizerMix, ALargerShareRaisesEveryMacroblockASmallerOneRaises) {
  std::vector<tools::MacroblockCost> low, high;
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x3FF; };
  for (int i = 0; i < 300; ++i) {
    const double bits = next();
    low.push_back({static_cast<double>(next()), bits});
    high.push_back({static_cast<double>(next()) * 4, bits - static_cast<double>(next() % 200) + 20});
  }
  std::vector<bool> before(low.size(), false);
  for (int step = 0; step <= 100; ++step) {
    const std::vector<bool> now = tools::RaisedMacroblocks(low, high, step / 100.0);
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_TRUE(now[i] || !before[i]) << "macroblock " << i << " lowered again at share " << step << "%";
      if (now[i]) {
        EXPECT_GT(low[i].bits, high[i].bits) << "macroblock " << i << " saves nothing";
      }
    }
    before = now;
  }
}

}  // namespace
}  // namespace mirvane::test
