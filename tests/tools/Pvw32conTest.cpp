// pvw32con's two passes: the first applies colours and orientation and
// writes a BMP, the second writes a baseline JPEG of exactly the asked size.
#include <Magick++.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <tuple>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/MediaChecks.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string DataFile(const std::string& name) { return std::string(MIRVANE_TEST_DATA) + "/" + name; }

ProgramResult Convert(const std::vector<std::string>& args) { return RunProgram(PVW32CON_PROGRAM, args); }

ProgramResult FirstPass(const std::string& src, const std::string& bmp, const std::vector<std::string>& options) {
  std::vector<std::string> args = {src, "-w", "--jh", "--o", bmp};
  args.insert(args.end(), options.begin(), options.end());
  return Convert(args);
}

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(Magick::Image& image, int x, int y) {
  const Magick::ColorRGB c = image.pixelColor(static_cast<size_t>(x), static_cast<size_t>(y));
  return {static_cast<int>(c.red() * 255 + 0.5), static_cast<int>(c.green() * 255 + 0.5),
          static_cast<int>(c.blue() * 255 + 0.5)};
}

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
  source.draw(Magick::DrawableRectangle(0, 0, 15, 11));
  source.write(dir.File("corner.png"));

  const auto run = FirstPass(dir.File("corner.png"), dir.File("out.bmp"), c.options);
  ASSERT_EQ(run.status, 0) << run.err;
  Magick::Image out(dir.File("out.bmp"));
  const int w = static_cast<int>(out.columns()), h = static_cast<int>(out.rows());
  EXPECT_EQ(w, c.turned ? 48 : 64);
  EXPECT_EQ(h, c.turned ? 64 : 48);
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
      ASSERT_TRUE(p.r == p.g && p.g == p.b) << "colour at " << x << "," << y;
      levels.insert(p.r);
    }
  }
  EXPECT_GT(levels.size(), 10u);  // still a picture, not one flat grey
}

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
  while (at + 4 <= j.size() && j[at] == 0xFF) {
    const int marker = j[at + 1];
    const std::size_t length = static_cast<std::size_t>(j[at + 2] << 8 | j[at + 3]);
    const std::size_t body = at + 4;
    if (marker == 0xC0 || marker == 0xC2) {
      (marker == 0xC0 ? facts.baseline : facts.progressive) = true;
      facts.height = j[body + 1] << 8 | j[body + 2];
      facts.width = j[body + 3] << 8 | j[body + 4];
      facts.components = j[body + 5];
    }
    if (marker == 0xDB && facts.first_quant_table.empty()) {
      for (std::size_t i = 0; i < 64; ++i) facts.first_quant_table.push_back(j[body + 1 + i]);
    }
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
  EXPECT_EQ(facts.first_quant_table.size(), 64u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Pvw32conSecondPass,
                         ::testing::Values(SizeCase{720, 576}, SizeCase{720, 480}, SizeCase{176, 144},
                                           SizeCase{640, 100}));

TEST_F(Pvw32con, UnreadableSourceFailsWithoutOutput) {
  TempDir dir;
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

}  // namespace
}  // namespace mirvane::test
