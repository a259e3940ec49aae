// pvw32con's two passes: the first applies colours and orientation and
// writes a BMP, the second writes a baseline JPEG of exactly the asked size.
#include <Magick++.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <ostream>
#include <set>
#include <thread>
#include <tuple>

#include "support/GreyJpeg.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "tools/MediaChecks.h"
#include "tools/TestBmp.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

ProgramResult Convert(const std::vector<std::string>& args) { return RunProgram(PVW32CON_PROGRAM, args); }

// Runs the first pass with its fixed switches and puts the caller's options last, so a test states
// just the colours and orientation it is about.
ProgramResult FirstPass(const std::string& src, const std::string& bmp, const std::vector<std::string>& options) {
  std::vector<std::string> args = {src, "-w", "--jh", "--o", bmp};
  args.insert(args.end(), options.begin(), options.end());
  return Convert(args);
}

struct Rgb {
  int r, g, b;
};

// Magick++ gives components from 0 to 1. Adding 0.5 before the cast rounds to the nearest level
// instead of cutting off, so 0.5 gives 128. x and y must lie within the picture, as a negative
// value would turn huge in the cast.
Rgb PixelAt(Magick::Image& image, int x, int y) {
  const Magick::ColorRGB c = image.pixelColor(static_cast<size_t>(x), static_cast<size_t>(y));
  return {static_cast<int>(c.red() * 255 + 0.5), static_cast<int>(c.green() * 255 + 0.5),
          static_cast<int>(c.blue() * 255 + 0.5)};
}

// Magick++ has to be initialised before the tests make their first Image. The static hook does
// this once for each suite built on this fixture, ahead of its first test.
class Pvw32con : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Magick::InitializeMagick(nullptr); }
};

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

struct OrientationCase {
  const char* name;
  std::vector<std::string> options;
  Corner red;
  bool turned;  // width and height exchanged
  friend std::ostream& operator<<(std::ostream& out, const OrientationCase& c) { return out << c.name; }
};

class Pvw32conOrientation : public Pvw32con, public ::testing::WithParamInterface<OrientationCase> {};

// A 64 × 48 blue picture whose top-left 16 × 12 corner is red: after the
// edits the red corner shows where the top-left went.
TEST_P(Pvw32conOrientation, MovesTheRedCornerWhereExpected) {
  const OrientationCase& c = GetParam();
  TempDir dir;
  Magick::Image source(Magick::Geometry(64, 48), Magick::Color("blue"));
  source.fillColor(Magick::Color("red"));
  source.strokeColor(Magick::Color("red"));
  // The corners are inclusive, so 0 to 15 by 0 to 11 is 16 x 12 pixels. Quality 100 keeps the JPEG
  // loss small enough for the colour bounds below.
  source.draw(Magick::DrawableRectangle(0, 0, 15, 11));
  source.quality(100);
  source.write("JPEG:" + dir.File("corner.jpg"));

  const auto run = FirstPass(dir.File("corner.jpg"), dir.File("out.bmp"), c.options);
  ASSERT_EQ(run.status, 0) << run.err;
  Magick::Image out(dir.File("out.bmp"));
  const int w = static_cast<int>(out.columns()), h = static_cast<int>(out.rows());
  EXPECT_EQ(w, c.turned ? 48 : 64);
  EXPECT_EQ(h, c.turned ? 64 : 48);
  // The probes sit two pixels in from the edges, within the 16 x 12 patch or its turned 12 x 16
  // form and away from the patch's border, where JPEG blurs red into blue. All four corners are
  // probed, so a second red corner fails as well as a missing one.
  const std::vector<std::tuple<Corner, int, int>> probes = {
      {Corner::TopLeft, 2, 2}, {Corner::TopRight, w - 3, 2}, {Corner::BottomLeft, 2, h - 3},
      {Corner::BottomRight, w - 3, h - 3}};
  for (const auto& [corner, x, y] : probes) {
    const Rgb p = PixelAt(out, x, y);
    if (corner == c.red) {
      EXPECT_TRUE(p.r > 200 && p.g < 50 && p.b < 50) << "not red at " << x << "," << y;
    } else {
      EXPECT_TRUE(p.r < 50 && p.g < 50 && p.b > 200) << "not blue at " << x << "," << y;
    }
  }
}

// h_r90 shows the fixed order. Turning clockwise first takes the patch from top left to top right,
// and mirroring left to right brings it back to top left. Mirroring first would end at the bottom
// right instead. r270_v works alike: down to the bottom left, then up again.
INSTANTIATE_TEST_SUITE_P(
    Options, Pvw32conOrientation,
    ::testing::Values(OrientationCase{"none", {"--24"}, Corner::TopLeft, false},
                      OrientationCase{"r90", {"--r90"}, Corner::TopRight, true},
                      OrientationCase{"r180", {"--r180"}, Corner::BottomRight, false},
                      OrientationCase{"r270", {"--r270"}, Corner::BottomLeft, true},
                      OrientationCase{"h", {"--h"}, Corner::TopRight, false},
                      OrientationCase{"v", {"--v"}, Corner::BottomLeft, false},
                      OrientationCase{"h_v", {"--h", "--v"}, Corner::BottomRight, false},
                      // Rotation comes before mirroring, whatever the order of the options.
                      OrientationCase{"r90_h", {"--r90", "--h"}, Corner::TopLeft, true},
                      OrientationCase{"h_r90", {"--h", "--r90"}, Corner::TopLeft, true},
                      OrientationCase{"r270_v", {"--r270", "--v"}, Corner::TopLeft, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pvw32con, GreyscaleHasEqualComponents) {
  TempDir dir;
  const auto run = FirstPass(DataFile("photo_640x480.jpg"), dir.File("grey.bmp"), {"--24", "--g"});
  ASSERT_EQ(run.status, 0) << run.err;
  Magick::Image out(dir.File("grey.bmp"));
  std::set<int> levels;
  for (int y = 0; y < static_cast<int>(out.rows()); y += 7) {
    for (int x = 0; x < static_cast<int>(out.columns()); x += 7) {
      const Rgb p = PixelAt(out, x, y);
      // ASSERT ends the test at the first coloured pixel, so one error does not print thousands of
      // failures.
      ASSERT_TRUE(p.r == p.g && p.g == p.b) << "colour at " << x << "," << y;
      levels.insert(p.r);
    }
  }
  EXPECT_GT(levels.size(), 10u);  // still a picture, not one flat grey
}

// The lower bounds tell the options apart: 257 colours are more than a 256-entry palette can hold,
// and 17 are more than --c16 may leave. The 2 for --c16 only rules out a flat picture.
struct ColourCase {
  const char* option;
  std::size_t at_least;
  std::size_t at_most;
  friend std::ostream& operator<<(std::ostream& out, const ColourCase& c) { return out << c.option; }
};

class Pvw32conColours : public Pvw32con, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Pvw32conColours, ReducesToTheColourCount) {
  TempDir dir;
  const auto run = FirstPass(DataFile("photo_progressive.jpg"), dir.File("out.bmp"), {GetParam().option});
  ASSERT_EQ(run.status, 0) << run.err;
  Magick::Image out(dir.File("out.bmp"));
  EXPECT_EQ(out.columns(), 640u);
  EXPECT_EQ(out.rows(), 480u);
  const std::size_t colours = out.totalColors();
  EXPECT_GE(colours, GetParam().at_least);
  EXPECT_LE(colours, GetParam().at_most);
}

INSTANTIATE_TEST_SUITE_P(Options, Pvw32conColours,
                         ::testing::Values(ColourCase{"--24", 257, 1u << 24}, ColourCase{"--c256", 17, 256},
                                           ColourCase{"--c16", 2, 16}));

// The defaults stand for a segment that was not found: without a frame header both flags stay
// false and the sizes 0.
struct JpegFacts {
  bool baseline = false;
  bool progressive = false;
  int width = 0, height = 0, components = 0;
  std::vector<int> first_quant_table;
};

// Walks the JPEG's marker segments up to the start of scan.
JpegFacts ReadJpegFacts(const std::vector<uint8_t>& j) {
  JpegFacts facts;
  if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8) return facts;
  std::size_t at = 2;
  // Each turn handles one segment. The walk ends at a byte that starts no marker, or when fewer
  // than four bytes, a marker and its length, remain.
  while (at + 4 <= j.size() && j[at] == 0xFF) {
    const int marker = j[at + 1];
    // The length is big-endian and counts its own two bytes but not the marker. A segment with one
    // 8-bit quantization table has 00 43, which is 67, so the next marker is 69 bytes further on.
    const std::size_t length = static_cast<std::size_t>(j[at + 2] << 8 | j[at + 3]);
    const std::size_t body = at + 4;
    // 0xC0 starts a baseline frame, 0xC2 a progressive one. Behind the length come one byte of
    // precision, then height before width, each in two bytes, then the component count.
    if (marker == 0xC0 || marker == 0xC2) {
      (marker == 0xC0 ? facts.baseline : facts.progressive) = true;
      facts.height = j[body + 1] << 8 | j[body + 2];
      facts.width = j[body + 3] << 8 | j[body + 4];
      facts.components = j[body + 5];
    }
    if (marker == 0xDB && facts.first_quant_table.empty()) {
      // Skips the byte with the table's precision and number, then reads 64 one-byte steps. Just
      // the first table in the file is kept.
      for (std::size_t i = 0; i < 64; ++i) facts.first_quant_table.push_back(j[body + 1 + i]);
    }
    // After the scan header comes entropy-coded data without segment lengths, so the walk cannot
    // go on past it.
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return facts;
}

struct SizeCase {
  int width, height;
  friend std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.width << "x" << c.height; }
};

class Pvw32conSecondPass : public Pvw32con, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Pvw32conSecondPass, WritesABaselineJpegOfExactlyTheSize) {
  TempDir dir;
  // A greyscale BMP as the first pass makes it: the JPEG still has three components.
  ASSERT_EQ(FirstPass(DataFile("photo_640x480.jpg"), dir.File("$jpg_res.bmp"), {"--24", "--g"}).status, 0);
  const SizeCase& c = GetParam();
  const auto run = Convert({dir.File("$jpg_res.bmp"), "-j", "--jq100", "--o", dir.File("$jpg_res.jpg"),
                            "--X" + std::to_string(c.width), "--Y" + std::to_string(c.height)});
  ASSERT_EQ(run.status, 0) << run.err;
  const JpegFacts facts = ReadJpegFacts(*ReadBytes(dir.File("$jpg_res.jpg")));
  EXPECT_TRUE(facts.baseline);
  EXPECT_FALSE(facts.progressive);
  EXPECT_EQ(facts.width, c.width);
  EXPECT_EQ(facts.height, c.height);
  EXPECT_EQ(facts.components, 3);
  // Quality 100: every step of the quantization table is 1.
  EXPECT_THAT(facts.first_quant_table, ::testing::Each(1));
  // Each(1) also holds for an empty table, so the count proves that a table was found.
  EXPECT_EQ(facts.first_quant_table.size(), 64u);
}

// 640 x 100 from a 640 x 480 source shows that the asked size wins over the picture's proportions.
INSTANTIATE_TEST_SUITE_P(Sizes, Pvw32conSecondPass,
                         ::testing::Values(SizeCase{720, 576}, SizeCase{720, 480}, SizeCase{176, 144},
                                           SizeCase{640, 100}));

// The second pass with a drawn area: the picture where the area says, black
// bars around it (Fit), or only the part on the frame (Fill).
struct DrawnAreaCase {
  const char* name;
  // Left, top, width and height of the drawn picture in frame pixels. Left may be negative, which
  // cuts the picture at the frame's edge.
  const char* area;
  // A word other than these three is checked against nothing.
  std::vector<std::tuple<int, int, const char*>> pixels;  // x, y and "black", "white" or "red"
  friend std::ostream& operator<<(std::ostream& out, const DrawnAreaCase& c) { return out << c.name; }
};

class Pvw32conDrawnArea : public Pvw32con, public ::testing::WithParamInterface<DrawnAreaCase> {};

// A white 160 x 90 picture whose left and right 20 columns are red.
TEST_P(Pvw32conDrawnArea, DrawsThePictureIntoTheAreaOnBlack) {
  const DrawnAreaCase& c = GetParam();
  TempDir dir;
  Magick::Image source(Magick::Geometry(160, 90), Magick::Color("white"));
  source.fillColor(Magick::Color("red"));
  source.strokeColor(Magick::Color("red"));
  source.draw(Magick::DrawableRectangle(0, 0, 19, 89));
  source.draw(Magick::DrawableRectangle(140, 0, 159, 89));
  source.write("BMP3:" + dir.File("$jpg_res.bmp"));

  const auto run = Convert({dir.File("$jpg_res.bmp"), "-j", "--jq100", "--o", dir.File("$jpg_res.jpg"), "--X720",
                            "--Y576", c.area});
  ASSERT_EQ(run.status, 0) << run.err;
  Magick::Image out(dir.File("$jpg_res.jpg"));
  ASSERT_EQ(out.columns(), 720u);
  ASSERT_EQ(out.rows(), 576u);
  for (const auto& [x, y, colour] : c.pixels) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " " + colour);
    const Rgb p = PixelAt(out, x, y);
    const std::string want = colour;
    if (want == "black") {
      EXPECT_TRUE(p.r < 24 && p.g < 24 && p.b < 24) << p.r << " " << p.g << " " << p.b;
    }
    if (want == "white") {
      EXPECT_TRUE(p.r > 230 && p.g > 230 && p.b > 230) << p.r << " " << p.g << " " << p.b;
    }
    if (want == "red") {
      EXPECT_TRUE(p.r > 200 && p.g < 60 && p.b < 60) << p.r << " " << p.g << " " << p.b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Areas, Pvw32conDrawnArea,
    ::testing::Values(
        // Fit: bars of 72 lines above and below, the red edges at the frame's sides.
        DrawnAreaCase{"fit_bars_above_and_below", "--P0,72,720,432",
                      {{360, 4, "black"}, {360, 68, "black"}, {360, 508, "black"}, {360, 571, "black"},
                       {360, 80, "white"}, {360, 496, "white"}, {4, 288, "red"}, {715, 288, "red"}}},
        // Fit: bars left and right.
        DrawnAreaCase{"fit_bars_left_and_right", "--P200,0,320,576",
                      {{4, 288, "black"}, {195, 288, "black"}, {524, 288, "black"}, {715, 288, "black"},
                       {205, 288, "red"}, {360, 288, "white"}, {514, 288, "red"}, {360, 4, "white"}}},
        // Fill: 120 columns cut on each side are exactly the red edges.
        DrawnAreaCase{"fill_cuts_evenly", "--P-120,0,960,576",
                      {{2, 288, "white"}, {717, 288, "white"}, {360, 2, "white"}, {360, 573, "white"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The scaling at the limits of its sizes: a red picture enlarged from a
// single pixel, shrunk many times over, drawn into an area of one pixel at
// the frame's corner or partly off the frame. Red wherever the area covers
// the frame, black everywhere else.
struct ScalingEdgeCase {
  const char* name;
  int source_width, source_height;
  int width, height;
  std::string area;  // empty: the whole frame
  std::vector<std::tuple<int, int, bool>> pixels;  // x, y and whether red (else black)
  friend std::ostream& operator<<(std::ostream& out, const ScalingEdgeCase& c) { return out << c.name; }
};

class Pvw32conScalingEdge : public Pvw32con, public ::testing::WithParamInterface<ScalingEdgeCase> {};

TEST_P(Pvw32conScalingEdge, CoversExactlyTheAreaOnTheFrame) {
  const ScalingEdgeCase& c = GetParam();
  TempDir dir;
  Magick::Image source(Magick::Geometry(static_cast<size_t>(c.source_width), static_cast<size_t>(c.source_height)),
                       Magick::Color("red"));
  source.write("BMP3:" + dir.File("$jpg_res.bmp"));
  std::vector<std::string> args = {dir.File("$jpg_res.bmp"), "-j", "--jq100", "--o", dir.File("$jpg_res.jpg"),
                                   "--X" + std::to_string(c.width), "--Y" + std::to_string(c.height)};
  if (!c.area.empty()) args.push_back(c.area);
  const auto run = Convert(args);
  ASSERT_EQ(run.status, 0) << run.err;
  Magick::Image out(dir.File("$jpg_res.jpg"));
  ASSERT_EQ(out.columns(), static_cast<size_t>(c.width));
  ASSERT_EQ(out.rows(), static_cast<size_t>(c.height));
  for (const auto& [x, y, red] : c.pixels) {
    const Rgb p = PixelAt(out, x, y);
    if (red) {
      EXPECT_TRUE(p.r > 230 && p.g < 24 && p.b < 24) << x << "," << y << ": " << p.r << " " << p.g << " " << p.b;
    } else {
      EXPECT_TRUE(p.r < 24 && p.g < 24 && p.b < 24) << x << "," << y << ": " << p.r << " " << p.g << " " << p.b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Pvw32conScalingEdge,
    ::testing::Values(
        ScalingEdgeCase{"one_pixel_to_an_odd_frame", 1, 1, 721, 577, "",
                        {{0, 0, true}, {720, 576, true}, {360, 288, true}, {720, 0, true}}},
        ScalingEdgeCase{"one_pixel_area_at_the_corner", 3, 2, 720, 576, "--P719,575,1,1",
                        {{719, 575, true}, {712, 568, false}, {0, 0, false}}},
        ScalingEdgeCase{"one_row_area_of_a_wide_strip", 4000, 3, 720, 576, "--P0,288,720,1",
                        {{0, 288, true}, {719, 288, true}, {360, 280, false}, {360, 296, false}}},
        ScalingEdgeCase{"shrunk_a_hundred_times", 3000, 3000, 31, 29, "",
                        {{0, 0, true}, {30, 28, true}, {15, 14, true}}},
        ScalingEdgeCase{"area_partly_off_the_frame", 64, 64, 176, 144, "--P150,-40,100,100",
                        {{151, 0, true}, {175, 59, true}, {140, 30, false}, {160, 70, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pvw32con, UnreadableSourceFailsWithoutOutput) {
  TempDir dir;
  // Starts with a JPEG's first two bytes but has no marker after them, so a check of the signature
  // alone would let it through.
  const std::string garbage = dir.Write("garbage.jpg", {0xFF, 0xD8, 0x00, 0x01, 0x02, 0x03});
  for (const std::string& source : {garbage, dir.File("missing.jpg")}) {
    const auto run = FirstPass(source, dir.File("out.bmp"), {"--24"});
    EXPECT_EQ(run.status, 1) << source;
    EXPECT_THAT(run.err, HasSubstr(source));
    EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("garbage.jpg"));
  }
}

TEST_F(Pvw32con, UsageErrorsWriteNothing) {
  TempDir dir;
  const std::string src = DataFile("photo_640x480.jpg"), out = dir.File("out.bmp");
  // In turn: an angle that is not offered, two colour counts at once, a width without a height,
  // and no switch naming a pass. Status 2 sets these apart from status 1 for input that fails.
  const std::vector<std::vector<std::string>> lines = {
      {src, "-w", "--jh", "--o", out, "--r45"},
      {src, "-w", "--jh", "--o", out, "--c16", "--c256"},
      {src, "-j", "--jq100", "--o", out, "--X720"},
      {src, "--o", out},
  };
  for (const auto& args : lines) {
    const auto run = Convert(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_THAT(run.err, HasSubstr("usage:"));
  }
  EXPECT_THAT(DirectoryEntries(dir.path()), IsEmpty());
}

struct FirstPassSizeCase {
  const char* name;
  int width, height;
  int bmp_width, bmp_height;  // 0: refused
  friend std::ostream& operator<<(std::ostream& out, const FirstPassSizeCase& c) { return out << c.name; }
};

class Pvw32conSourceSize : public Pvw32con, public ::testing::WithParamInterface<FirstPassSizeCase> {};

// Every JPEG up to 16384 x 16384 is converted (one beyond 16000 in either
// direction too), decoded at most 4096 large; a larger one is refused with
// the size limit's own words, and nothing is written.
TEST_P(Pvw32conSourceSize, KeepsTheStatedLimit) {
  const FirstPassSizeCase& c = GetParam();
  TempDir dir, tmp;
  const std::string source = dir.Write("source.jpg", GreyJpeg(c.width, c.height));
  const std::string before = Sha256(source);
  // Both variables lead to an empty folder of the test's own, so a temporary file put there by
  // either of them is noticed instead of getting lost in the system's folder.
  const auto run = RunProgram(PVW32CON_PROGRAM, {source, "-w", "--jh", "--o", dir.File("out.bmp"), "--24"}, "",
                              {{"TMPDIR", tmp.path()}, {"MAGICK_TEMPORARY_PATH", tmp.path()}});
  EXPECT_EQ(Sha256(source), before);
  // Stands before the branch, so it covers refused sources too.
  EXPECT_THAT(DirectoryEntries(tmp.path()), IsEmpty());
  if (c.bmp_width == 0) {
    EXPECT_EQ(run.status, 1);
    // The whole of stderr is compared, so an extra message from the library would fail here.
    EXPECT_EQ(run.err, "pvw32con: " + source + ": The JPEG picture is " + std::to_string(c.width) + "x" +
                           std::to_string(c.height) + "; at most 16384x16384 can be converted!\n");
    EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("source.jpg"));
    return;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("out.bmp", "source.jpg"));
  Magick::Image bmp(dir.File("out.bmp"));
  EXPECT_EQ(bmp.columns(), static_cast<size_t>(c.bmp_width));
  EXPECT_EQ(bmp.rows(), static_cast<size_t>(c.bmp_height));
  // The middle pixel must still be the mid grey 128, so a BMP of the right size but without the
  // picture fails.
  EXPECT_EQ(PixelAt(bmp, c.bmp_width / 2, c.bmp_height / 2).g, 128);
}

// The expected sizes follow from a reduction by 1, 2 or 4, rounded up, until both sides are at
// most 4096. 8193 halved gives 4097, one too many, so it is quartered to 2049 and 100 to 25; 16001
// / 4 = 4000.25 becomes 4001.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Pvw32conSourceSize,
    ::testing::Values(FirstPassSizeCase{"largest", 16384, 16384, 4096, 4096},
                      FirstPassSizeCase{"beyond_16000", 16001, 16001, 4001, 4001},
                      FirstPassSizeCase{"halved", 8192, 20, 4096, 10},
                      FirstPassSizeCase{"quartered_when_half_is_too_large", 8193, 100, 2049, 25},
                      FirstPassSizeCase{"whole", 4096, 20, 4096, 20},
                      FirstPassSizeCase{"too_wide", 16385, 100, 0, 0},
                      FirstPassSizeCase{"too_high", 100, 16385, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScaledToCase {
  const char* name;
  int width, height;
  std::vector<std::string> options;
  int bmp_width, bmp_height;
  friend std::ostream& operator<<(std::ostream& out, const ScaledToCase& c) { return out << c.name; }
};

class Pvw32conScaledTo : public Pvw32con, public ::testing::WithParamInterface<ScaledToCase> {};

// Told the size the picture will be scaled to (--S, after the turn), the
// first pass decodes a large JPEG at half its size where that still leaves
// twice that size each way (the decoder rounds its size up) and both sides
// halve evenly, and whole where not; the quarter and eighth scales only
// where the work limits ask for them. The image library's path (greyscale
// here) keeps its rule: the smallest of the three scales that leaves twice
// the size. For 720x576, twice is 1440x1152.
TEST_P(Pvw32conScaledTo, DecodesNoSmallerThanTwiceTheScaledSize) {
  const ScaledToCase& c = GetParam();
  TempDir dir;
  const std::string source = dir.Write("source.jpg", GreyJpeg(c.width, c.height));
  std::vector<std::string> options = {"--24"};
  options.insert(options.end(), c.options.begin(), c.options.end());
  const auto run = FirstPass(source, dir.File("out.bmp"), options);
  ASSERT_EQ(run.status, 0) << run.err;
  Magick::Image bmp(dir.File("out.bmp"));
  EXPECT_EQ(bmp.columns(), static_cast<size_t>(c.bmp_width));
  EXPECT_EQ(bmp.rows(), static_cast<size_t>(c.bmp_height));
  EXPECT_EQ(PixelAt(bmp, c.bmp_width / 2, c.bmp_height / 2).g, 128);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Pvw32conScaledTo,
    ::testing::Values(ScaledToCase{"halved", 3000, 2400, {"--S720,576"}, 1500, 1200},
                      ScaledToCase{"halved_at_twice", 2880, 2304, {"--S720,576"}, 1440, 1152},
                      ScaledToCase{"whole_a_row_below_twice", 2880, 2302, {"--S720,576"}, 2880, 2302},
                      ScaledToCase{"whole_a_column_below_twice", 2878, 2304, {"--S720,576"}, 2878, 2304},
                      ScaledToCase{"whole_where_a_side_is_odd", 2881, 2304, {"--S720,576"}, 2881, 2304},
                      ScaledToCase{"camera_photo_whole", 2560, 1600, {"--S720,576"}, 2560, 1600},
                      ScaledToCase{"whole_without_the_size", 4032, 3024, {}, 4032, 3024},
                      ScaledToCase{"phone_photo_halved", 4032, 3024, {"--S720,576"}, 2016, 1512},
                      ScaledToCase{"halved_not_quartered", 6000, 4800, {"--S720,576"}, 3000, 2400},
                      ScaledToCase{"largest_at_the_work_limit", 16384, 16384, {"--S720,576"}, 4096, 4096},
                      ScaledToCase{"turned_size_maps_back", 4032, 3024, {"--r90", "--S576,720"}, 1512, 2016},
                      ScaledToCase{"turned_where_half_is_below_twice", 3000, 2400, {"--r90", "--S720,576"}, 2400, 3000},
                      ScaledToCase{"large_area_keeps_it_whole", 4032, 3024, {"--S2100,1600"}, 4032, 3024},
                      ScaledToCase{"library_quartered", 6000, 4800, {"--g", "--S720,576"}, 1500, 1200},
                      ScaledToCase{"library_halves_an_odd_side", 2881, 2304, {"--g", "--S720,576"}, 1441, 1152},
                      ScaledToCase{"library_at_an_eighth", 16384, 16384, {"--g", "--S720,576"}, 2048, 2048},
                      ScaledToCase{"library_keeps_a_photo_whole", 2560, 1600, {"--g", "--S720,576"}, 2560, 1600}),
    [](const auto& info) { return std::string(info.param.name); });

struct WrongFormatCase {
  const char* name;
  bool first_pass;  // reads a JPEG; the second pass reads a BMP
  const char* file_name;
  const char* format;  // what the file really is: "svg", "png", "bmp", "jpeg"
  const char* message;
  friend std::ostream& operator<<(std::ostream& out, const WrongFormatCase& c) { return out << c.name; }
};

class Pvw32conInputFormat : public Pvw32con, public ::testing::WithParamInterface<WrongFormatCase> {};

// Each pass reads its one format: a file of another kind is refused, whatever
// its name, and never decoded. An SVG that draws a local picture would
// otherwise carry that picture into the firmware.
TEST_P(Pvw32conInputFormat, RefusesAnyOtherFormat) {
  const WrongFormatCase& c = GetParam();
  TempDir dir;
  // Written in every case, so the expected folder listing has the same form for all; only the SVG
  // refers to it.
  Magick::Image secret(Magick::Geometry(64, 48), Magick::Color("red"));
  secret.write("PNG:" + dir.File("private.png"));
  const std::string source = dir.File(c.file_name);
  const std::string format = c.format;
  if (format == "svg") {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"64\" height=\"48\"><image xlink:href=\"" + dir.File("private.png") +
                            "\" width=\"64\" height=\"48\"/></svg>\n";
    dir.Write(c.file_name, std::vector<uint8_t>(svg.begin(), svg.end()));
  } else if (format == "jpeg") {
    dir.Write(c.file_name, GreyJpeg(64, 48));
  } else {
    // The format prefix decides what is written; the name alone would turn a picture called
    // photo.jpg into a real JPEG.
    secret.write(format + ":" + source);
  }
  const std::string before = Sha256(source), secret_before = Sha256(dir.File("private.png"));
  const std::string output = dir.File(c.first_pass ? "out.bmp" : "out.jpg");
  // Both command lines are complete for their pass, so the refusal has to come from the file's
  // contents and not from the usage check.
  const auto run = c.first_pass ? FirstPass(source, output, {"--24"})
                                : Convert({source, "-j", "--jq100", "--o", output, "--X64", "--Y48"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pvw32con: " + source + ": " + c.message + "\n");
  EXPECT_EQ(Sha256(source), before);
  EXPECT_EQ(Sha256(dir.File("private.png")), secret_before);
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre(c.file_name, "private.png"));
}

constexpr const char* kNotJpeg = "not a JPEG picture (it is read as JPEG only)";
constexpr const char* kNotBmp = "not a BMP picture (it is read as BMP only)";

INSTANTIATE_TEST_SUITE_P(
    Formats, Pvw32conInputFormat,
    ::testing::Values(WrongFormatCase{"svg_named_jpg", true, "photo.jpg", "svg", kNotJpeg},
                      WrongFormatCase{"png_named_jpg", true, "photo.jpg", "png", kNotJpeg},
                      WrongFormatCase{"bmp_named_jpg", true, "photo.jpg", "bmp", kNotJpeg},
                      WrongFormatCase{"svg_named_bmp", false, "$jpg_res.bmp", "svg", kNotBmp},
                      WrongFormatCase{"png_named_bmp", false, "$jpg_res.bmp", "png", kNotBmp},
                      WrongFormatCase{"jpeg_named_bmp", false, "$jpg_res.bmp", "jpeg", kNotBmp}),
    [](const auto& info) { return std::string(info.param.name); });

// A 37 x 23 picture (rows of odd length, padded in a BMP) of smooth colour
// with a few hard edges.
std::vector<uint8_t> KindsPicture() {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      const bool square = x >= 10 && x < 20 && y >= 5 && y < 15;
      rgb.insert(rgb.end(), {static_cast<uint8_t>(square ? 250 : x * 6), static_cast<uint8_t>(y * 10),
                             static_cast<uint8_t>(square ? 20 : 200 - x * 3)});
    }
  return rgb;
}

// The same pixels as 32-bit BI_RGB: the 24-bit file with a fourth byte a pixel.
std::vector<uint8_t> As32Bit(const std::vector<uint8_t>& bmp24, int width, int height) {
  std::vector<uint8_t> b(bmp24.begin(), bmp24.begin() + 54);
  b[28] = 32;
  const uint32_t size = 54 + static_cast<uint32_t>(width) * height * 4;
  for (int i = 0; i < 4; ++i) b[2 + i] = static_cast<uint8_t>(size >> (8 * i));
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &bmp24[54 + row * stride + static_cast<size_t>(x) * 3];
      b.insert(b.end(), {p[0], p[1], p[2], 0});
    }
  return b;
}

struct BmpKindCase {
  const char* name;
  std::function<std::string(const TempDir&)> make;  // writes the BMP, returns its path
  friend std::ostream& operator<<(std::ostream& out, const BmpKindCase& c) { return out << c.name; }
};

class Pvw32conBmpKinds : public Pvw32con, public ::testing::WithParamInterface<BmpKindCase> {};

// The second pass reads every kind of BMP the first pass and the image
// library write: the JPEG of the BMP's own size holds the pixels the image
// library reads from it, within the JPEG's loss.
TEST_P(Pvw32conBmpKinds, ReadsThePixelsTheImageLibraryReads) {
  TempDir dir;
  const std::string bmp = GetParam().make(dir);
  Magick::Image want(bmp);
  // Its pixels one by one: the library answers a palette picture's pixel
  // reads with the first pixel's colour.
  want.classType(Magick::DirectClass);
  const int w = static_cast<int>(want.columns()), h = static_cast<int>(want.rows());
  const auto run = Convert({bmp, "-j", "--jq100", "--o", dir.File("out.jpg")});
  ASSERT_EQ(run.status, 0) << run.err;
  Magick::Image got(dir.File("out.jpg"));
  ASSERT_EQ(got.columns(), want.columns());
  ASSERT_EQ(got.rows(), want.rows());
  int worst = 0;
  for (int y = 0; y < h; y += std::max(1, h / 97))
    for (int x = 0; x < w; x += std::max(1, w / 131)) {
      const Rgb a = PixelAt(want, x, y), b = PixelAt(got, x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 4);
}

std::string FirstPassBmp(const TempDir& dir, const char* colours) {
  const std::string bmp = dir.File("$jpg_res.bmp");
  EXPECT_EQ(FirstPass(DataFile("photo_640x480.jpg"), bmp, {colours}).status, 0);
  return bmp;
}

std::string MagickBmp(const TempDir& dir, const char* format, Magick::ImageType type, size_t colours) {
  Magick::Image image;
  const std::vector<uint8_t> rgb = KindsPicture();
  image.read(37, 23, "RGB", Magick::CharPixel, rgb.data());
  if (colours > 0) {
    image.quantizeColors(colours);
    image.quantize();
  }
  image.type(type);
  const std::string path = dir.File("kind.bmp");
  image.write(std::string(format) + ":" + path);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Pvw32conBmpKinds,
    ::testing::Values(
        BmpKindCase{"first_pass_24_bit", [](const TempDir& d) { return FirstPassBmp(d, "--24"); }},
        BmpKindCase{"first_pass_256_colours_run_length", [](const TempDir& d) { return FirstPassBmp(d, "--c256"); }},
        BmpKindCase{"first_pass_16_colours", [](const TempDir& d) { return FirstPassBmp(d, "--c16"); }},
        BmpKindCase{"two_colours_1_bit",
                    [](const TempDir& d) { return MagickBmp(d, "BMP3", Magick::PaletteType, 2); }},
        BmpKindCase{"os2_header", [](const TempDir& d) { return MagickBmp(d, "BMP2", Magick::PaletteType, 16); }},
        BmpKindCase{"top_down",
                    [](const TempDir& d) { return d.Write("kind.bmp", Bmp24(37, 23, KindsPicture(), true)); }},
        BmpKindCase{"32_bit",
                    [](const TempDir& d) { return d.Write("kind.bmp", As32Bit(Bmp24(37, 23, KindsPicture()), 37, 23)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// An 8-bit, 2-colour BMP of 4 x 2 pixels whose information header says
// `bits` and `compression`, its pixel data `pixels`.
std::vector<uint8_t> SmallBmp(uint16_t bits, uint32_t compression, std::vector<uint8_t> pixels) {
  std::vector<uint8_t> b = {'B', 'M'};
  const auto le = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t offset = 14 + 40 + 8;
  le(offset + static_cast<uint32_t>(pixels.size()), 4);
  le(0, 4);
  le(offset, 4);
  le(40, 4);
  le(4, 4);
  le(2, 4);
  le(1, 2);
  le(bits, 2);
  le(compression, 4);
  for (uint32_t v : {0u, 0u, 0u, 2u, 0u}) le(v, 4);
  b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0});  // black, white
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// What the second pass does not read is refused in true words, and nothing
// is written.
TEST_F(Pvw32con, RefusesTheBmpsItDoesNotRead) {
  TempDir dir;
  const std::vector<uint8_t> whole24 = Bmp24(37, 23, KindsPicture());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"4-bit run-length", SmallBmp(4, 2, {4, 0x01, 0, 0, 4, 0x10, 0, 1}),
       "a BMP of 4 bits a pixel with compression 2 is not read by the converter (it reads uncompressed 24- and "
       "32-bit BMPs and palette BMPs of 1, 4 or 8 bits, the 8-bit ones also run-length coded)"},
      {"16-bit bit fields", SmallBmp(16, 3, std::vector<uint8_t>(16, 0)),
       "a BMP of 16 bits a pixel with compression 3 is not read by the converter"},
      {"pixels cut short", std::vector<uint8_t>(whole24.begin(), whole24.end() - 10),
       "the BMP data ends before its last row (the file is cut short)"},
      {"run-length data cut short", SmallBmp(8, 1, {4, 0, 0, 0, 2}),
       "the BMP data ends before its last row (the file is cut short)"},
      {"index beyond the palette", SmallBmp(8, 0, {0, 1, 2, 1, 1, 1, 0, 0}),
       "the BMP's colour index 2 lies beyond its palette of 2 colours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.Write("$jpg_res.bmp", c.bytes);
    const auto run = Convert({source, "-j", "--jq100", "--o", dir.File("out.jpg"), "--X64", "--Y48"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("pvw32con: " + source + ": " + c.message));
    EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("$jpg_res.bmp"));
  }
}

// A BMP file header and a 40-byte information header of an 8-bit run-length
// picture of width x height whose data ends at once: a few bytes that would
// ask for gigabytes of pixel cache.
std::vector<uint8_t> RunLengthBmp(int width, int height) {
  std::vector<uint8_t> b;
  // Writes four bytes, lowest first. The two 16-bit fields, planes and bits, are therefore added
  // as plain bytes below.
  const auto le = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Both headers and a palette of 256 entries of four bytes: 1078. The file ends up 1080 bytes
  // long, even where it declares 12000 x 12000, or 144 million pixels.
  const uint32_t offset = 14 + 40 + 1024;
  b = {'B', 'M'};
  le(offset + 2);
  le(0);
  le(offset);
  for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) le(v);
  b.insert(b.end(), {1, 0, 8, 0});  // one plane, 8 bits
  // The first 1 selects run-length coding with 8 bits, and the 2 is the length of the data, which
  // is just the end code added last.
  for (uint32_t v : {1u, 2u, 2835u, 2835u, 256u, 0u}) le(v);
  b.resize(offset, 0);
  b.insert(b.end(), {0x00, 0x01});  // end of picture
  return b;
}

// What the work limits cannot hold is refused in plain words before the
// library allocates for it: no library jargon, nothing written.
TEST_F(Pvw32con, RefusesWhatTheLimitsCannotHold) {
  TempDir dir;
  // This source is within the limits, so the last case can only be refused for its output size.
  ASSERT_EQ(FirstPass(DataFile("photo_640x480.jpg"), dir.File("$jpg_res.bmp"), {"--24"}).status, 0);
  const std::string small_bmp = dir.File("$jpg_res.bmp");
  // The two files hit separate limits: 12000 is below 16384 a side but makes 144 million pixels,
  // while 20000 x 1 has few pixels and one side too long.
  const std::string huge_bmp = dir.Write("huge.bmp", RunLengthBmp(12000, 12000));
  const std::string wide_bmp = dir.Write("wide.bmp", RunLengthBmp(20000, 1));
  struct Case {
    const char* name;
    std::string source;
    int width, height;
    std::string message;
  } cases[] = {
      {"12000 x 12000 BMP", huge_bmp, 720, 576,
       huge_bmp + ": the BMP picture is 12000x12000; the converter's memory and work-file limits hold at most"
                  " 16777216 pixels (4096x4096)"},
      {"BMP beyond the size limit", wide_bmp, 720, 576,
       wide_bmp + ": The BMP picture is 20000x1; at most 16384x16384 can be converted!"},
      {"output of 16384 x 16384", small_bmp, 16384, 16384,
       dir.File("out.jpg") + ": the output picture is 16384x16384; the converter's memory and work-file limits"
                             " hold at most 16777216 pixels (4096x4096)"},
  };
  for (const Case& c : cases) {
    const std::string before = Sha256(c.source);
    const auto run = Convert({c.source, "-j", "--jq100", "--o", dir.File("out.jpg"), "--X" + std::to_string(c.width),
                              "--Y" + std::to_string(c.height)});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_THAT(run.err, HasSubstr("pvw32con: " + c.message)) << c.name;
    EXPECT_THAT(run.err, Not(HasSubstr("cache"))) << c.name;
    EXPECT_EQ(Sha256(c.source), before) << c.name;
    EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("$jpg_res.bmp", "huge.bmp", "wide.bmp")) << c.name;
  }
}

// The largest source goes through both passes to a picture's size.
TEST_F(Pvw32con, LargestSourceBecomesThePicture) {
  TempDir dir;
  const std::string source = dir.Write("source.jpg", GreyJpeg(16384, 16384));
  // As the source size cases show, 16384 x 16384 leaves the first pass as 4096 x 4096, exactly the
  // 16777216 pixels the second pass may hold.
  ASSERT_EQ(FirstPass(source, dir.File("$jpg_res.bmp"), {"--24", "--r90"}).status, 0);
  const auto run = Convert({dir.File("$jpg_res.bmp"), "-j", "--jq100", "--o", dir.File("$jpg_res.jpg"), "--X720",
                            "--Y576"});
  ASSERT_EQ(run.status, 0) << run.err;
  Magick::Image jpeg(dir.File("$jpg_res.jpg"));
  EXPECT_EQ(jpeg.columns(), 720u);
  EXPECT_EQ(jpeg.rows(), 576u);
}

// The library's temporary files (here the pixel cache of a picture too large
// for memory) go beside the output, never into TMPDIR or its own temporary
// folder; a stop signal removes them, and the program ends by that signal.
TEST_F(Pvw32con, TemporaryFilesStayBesideTheOutputAndGoOnAStopSignal) {
  TempDir dir, tmp;
  const std::string source = dir.Write("source.jpg", GreyJpeg(16384, 16384));
  const std::string before = Sha256(source);
  const std::string output = dir.File("out.bmp");
  const std::string tmp_env = "TMPDIR=" + tmp.path(), magick_env = "MAGICK_TEMPORARY_PATH=" + tmp.path();
  std::vector<char*> env = {const_cast<char*>(tmp_env.c_str()), const_cast<char*>(magick_env.c_str()), nullptr};
  std::vector<std::string> args = {PVW32CON_PROGRAM, source, "-w", "--jh", "--o", output, "--c256", "--r90", "--h"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, PVW32CON_PROGRAM, nullptr, nullptr, argv.data(), env.data()), 0);

  // The library's pixel cache, beside the output or in the converter's own
  // folder there.
  // (the folder may go at any moment: the program may end).
  std::string own_folder;
  const auto cache_file = [&] {
    for (const std::string& name : DirectoryEntries(dir.path())) {
      if (name.rfind("magick-", 0) == 0) return true;
      if (name.rfind("pvw32con-", 0) != 0) continue;
      std::error_code error;
      for (std::filesystem::directory_iterator it(dir.File(name), error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().rfind("magick-", 0) == 0) {
          own_folder = dir.File(name);
          return true;
        }
      }
    }
    return false;
  };
  bool seen = false;
  int status = 0;
  for (int i = 0; i < 6000 && !seen; ++i) {
    seen = cache_file();
    if (!seen) {
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_TRUE(seen) << "no pixel cache file appeared beside the output";
  EXPECT_THAT(DirectoryEntries(tmp.path()), IsEmpty());
  // A file the library has made but not yet listed for removal when the
  // signal lands: it goes with the converter's folder.
  ASSERT_FALSE(own_folder.empty()) << "the pixel cache is not in the converter's own folder";
  std::ofstream(own_folder + "/magick-not-yet-listed") << "pixels";
  ::kill(pid, SIGTERM);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("source.jpg"));
  EXPECT_THAT(DirectoryEntries(tmp.path()), IsEmpty());
  EXPECT_EQ(Sha256(source), before);
}

}  // namespace
}  // namespace mirvane::test
