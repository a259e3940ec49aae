// The converter's command line: both passes as the conversion writes them,
// and the mistakes it must refuse.
#include "pvw32con/ConvertRequest.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using tools::ColourReduction;
using tools::OutputFormat;
using tools::ParseConvertRequest;
using tools::UsageError;

// Arguments arrive already split, so the space in the input name and the $ in the output name need
// no quoting and must come back unchanged. Only --o takes its value from the next argument; the
// rotation is part of its option, so --r270 gives 270.
TEST(ConvertRequest, FirstPassWithEveryEdit) {
  const auto r = ParseConvertRequest(
      {"/p/my photo.jpg", "-w", "--jh", "--o", "/t/$jpg_res.bmp", "--c256", "--g", "--r270", "--h", "--v"});
  EXPECT_EQ(r.input, "/p/my photo.jpg");
  EXPECT_EQ(r.output, "/t/$jpg_res.bmp");
  EXPECT_EQ(r.format, OutputFormat::Bmp);
  EXPECT_EQ(r.colours, ColourReduction::Colours256);
  EXPECT_TRUE(r.greyscale);
  EXPECT_EQ(r.rotate_clockwise, 270);
  EXPECT_TRUE(r.mirror_left_right);
  EXPECT_TRUE(r.mirror_top_bottom);
  // No --X was given, so the width must test false instead of holding some default size.
  EXPECT_FALSE(r.width);
}

// Edits are opt-in: a line that names none must leave the greyscale and mirror flags off and the
// rotation at 0.
TEST(ConvertRequest, FirstPassWithoutEdits) {
  const auto r = ParseConvertRequest({"in.png", "-w", "--jh", "--o", "out.bmp", "--24"});
  EXPECT_EQ(r.colours, ColourReduction::TrueColour);
  EXPECT_FALSE(r.greyscale);
  EXPECT_EQ(r.rotate_clockwise, 0);
  EXPECT_FALSE(r.mirror_left_right);
  EXPECT_FALSE(r.mirror_top_bottom);
}

TEST(ConvertRequest, SecondPassGluedValues) {
  // 100 is the highest quality accepted; --jq101 is among the refused lines below.
  const auto r = ParseConvertRequest({"/t/$jpg_res.bmp", "-j", "--jq100", "--o", "/t/$jpg_res.jpg", "--X720", "--Y576"});
  EXPECT_EQ(r.format, OutputFormat::Jpeg);
  EXPECT_EQ(r.jpeg_quality, 100);
  EXPECT_EQ(r.output, "/t/$jpg_res.jpg");
  EXPECT_EQ(r.width, 720);
  EXPECT_EQ(r.height, 576);
  // Without --P the area is absent, which a caller can tell apart from an area at 0,0.
  EXPECT_FALSE(r.drawn_area.has_value());
}

TEST(ConvertRequest, DrawnAreaMayBeginBeforeTheFrame) {
  // The minus sign straight after --P belongs to the number. This area runs from -120 up to 840
  // across and from -7 up to 583 down, so it overlaps the 720 x 576 frame on all four sides.
  const auto r = ParseConvertRequest({"in.bmp", "-j", "--o", "o.jpg", "--X720", "--Y576", "--P-120,-7,960,590"});
  ASSERT_TRUE(r.drawn_area.has_value());
  EXPECT_EQ(r.drawn_area->x, -120);
  EXPECT_EQ(r.drawn_area->y, -7);
  EXPECT_EQ(r.drawn_area->width, 960);
  EXPECT_EQ(r.drawn_area->height, 590);
}

TEST(ConvertRequest, FirstPassMayNameTheSizeItIsScaledTo) {
  // The size goes with -w here and needs neither --X nor --Y; the same option beside -j is refused
  // below.
  const auto r = ParseConvertRequest({"in.jpg", "-w", "--jh", "--o", "o.bmp", "--24", "--S720,576"});
  ASSERT_TRUE(r.scaled_to.has_value());
  EXPECT_EQ(r.scaled_to->width, 720);
  EXPECT_EQ(r.scaled_to->height, 576);
  // The option is not required: the line still parses without it, and the size is then absent.
  EXPECT_FALSE(ParseConvertRequest({"in.jpg", "-w", "--jh", "--o", "o.bmp"}).scaled_to.has_value());
}

TEST(ConvertRequest, OutputNameMayLookLikeAnOption) {
  // Whatever follows --o is the name, so --X1 is not read as a width here; --X8 and --Y8 after it
  // give the frame.
  EXPECT_EQ(ParseConvertRequest({"in.bmp", "-j", "--o", "--X1", "--X8", "--Y8"}).output, "--X1");
}

// One refused command line. The test sees only that a UsageError was thrown, not which rule threw
// it, so a line should hold a single mistake: with two, the case would still pass after one of the
// checks was lost.
struct BadLine {
  const char* why;
  // The stream operator lets GoogleTest show the reason when a case fails, in place of a dump of
  // the object's bytes.
  std::vector<std::string> args;
  friend std::ostream& operator<<(std::ostream& out, const BadLine& c) { return out << c.why; }
};

class ConvertRequestRefuses : public ::testing::TestWithParam<BadLine> {};

// An exception of another type fails the case just as no exception does.
TEST_P(ConvertRequestRefuses, WithAUsageError) { EXPECT_THROW(ParseConvertRequest(GetParam().args), UsageError); }

// Several lines sit right beside a valid one: 101 is one above the highest quality, and --S720,
// has its comma but no height. The trailing-text lines catch a parser that stops at the first
// character it cannot use, which would read --X720px as 720.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConvertRequestRefuses,
    ::testing::Values(BadLine{"unknown option", {"in.jpg", "-w", "--o", "o.bmp", "--r45"}},
                      BadLine{"unknown short option", {"in.jpg", "-w", "--o", "o.bmp", "-q"}},
                      BadLine{"no format", {"in.jpg", "--o", "o.bmp"}},
                      BadLine{"both formats", {"in.jpg", "-w", "-j", "--o", "o.bmp"}},
                      BadLine{"no output", {"in.jpg", "-w"}},
                      BadLine{"output name missing", {"in.jpg", "-w", "--o"}},
                      BadLine{"no source", {"-w", "--o", "o.bmp"}},
                      BadLine{"two sources", {"a.jpg", "b.jpg", "-w", "--o", "o.bmp"}},
                      BadLine{"two colour options", {"in.jpg", "-w", "--o", "o.bmp", "--c16", "--c256"}},
                      BadLine{"two rotations", {"in.jpg", "-w", "--o", "o.bmp", "--r90", "--r180"}},
                      BadLine{"width without height", {"in.bmp", "-j", "--o", "o.jpg", "--X720"}},
                      BadLine{"width not a number", {"in.bmp", "-j", "--o", "o.jpg", "--Xabc", "--Y576"}},
                      BadLine{"width with trailing text", {"in.bmp", "-j", "--o", "o.jpg", "--X720px", "--Y576"}},
                      BadLine{"zero height", {"in.bmp", "-j", "--o", "o.jpg", "--X720", "--Y0"}},
                      BadLine{"width beyond the size limit", {"in.bmp", "-j", "--o", "o.jpg", "--X16385", "--Y576"}},
                      BadLine{"quality above 100", {"in.bmp", "-j", "--jq101", "--o", "o.jpg"}},
                      BadLine{"quality missing", {"in.bmp", "-j", "--jq", "--o", "o.jpg"}},
                      BadLine{"drawn area without the frame", {"in.bmp", "-j", "--o", "o.jpg", "--P0,0,10,10"}},
                      BadLine{"drawn area of three numbers", {"in.bmp", "-j", "--o", "o.jpg", "--X720", "--Y576", "--P0,72,720"}},
                      BadLine{"drawn area of no width", {"in.bmp", "-j", "--o", "o.jpg", "--X720", "--Y576", "--P0,72,0,432"}},
                      BadLine{"drawn area with trailing text", {"in.bmp", "-j", "--o", "o.jpg", "--X720", "--Y576", "--P0,72,720,432,"}},
                      BadLine{"scaled size of one number", {"in.jpg", "-w", "--o", "o.bmp", "--S720"}},
                      BadLine{"scaled size of no height", {"in.jpg", "-w", "--o", "o.bmp", "--S720,"}},
                      BadLine{"scaled size of zero", {"in.jpg", "-w", "--o", "o.bmp", "--S0,576"}},
                      BadLine{"scaled size with trailing text", {"in.jpg", "-w", "--o", "o.bmp", "--S720,576,"}},
                      BadLine{"scaled size on the second pass", {"in.bmp", "-j", "--o", "o.jpg", "--X720", "--Y576", "--S720,576"}}));

}  // namespace
