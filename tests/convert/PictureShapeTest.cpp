// Where a photo lands on a picture's frame for each shape choice: the drawn
// area and the bars or overflow, and that the photo keeps its proportions
// on the screen the frame is shown at.
#include "convert/PictureShape.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace mirvane {
namespace {

struct ShapeCase {
  const char* name;
  int photo_width, photo_height;
  int frame_width, frame_height;
  int aspect_code;
  PictureShape shape;
  DrawnArea expected;
  friend std::ostream& operator<<(std::ostream& out, const ShapeCase& c) { return out << c.name; }
};

class PictureShapeTable : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PictureShapeTable, DrawsTheExpectedAreaInTheScreensProportions) {
  const ShapeCase& c = GetParam();
  const DisplayAspect aspect = DisplayAspectOf(c.aspect_code, c.frame_width, c.frame_height);
  const auto placement = PlaceOnFrame(c.shape, c.photo_width, c.photo_height, c.frame_width, c.frame_height, aspect);
  ASSERT_TRUE(placement.has_value());
  EXPECT_EQ(*placement, c.expected);

  // Bars (Fit) or cuts (Fill) are even: both sides within one pixel.
  const int left = placement->x, right = c.frame_width - placement->x - placement->width;
  const int top = placement->y, bottom = c.frame_height - placement->y - placement->height;
  EXPECT_LE(std::abs(left - right), 1);
  EXPECT_LE(std::abs(top - bottom), 1);
  if (c.shape == PictureShape::Fit) {
    EXPECT_TRUE(left >= 0 && top >= 0 && right >= 0 && bottom >= 0) << "Fit leaves the whole photo on the frame";
    EXPECT_TRUE(left + right == 0 || top + bottom == 0) << "bars on two sides only";
  } else {
    EXPECT_TRUE(left <= 0 && top <= 0 && right <= 0 && bottom <= 0) << "Fill covers the whole frame";
    EXPECT_TRUE(left + right == 0 || top + bottom == 0) << "cut on two sides only";
  }

  // On the screen (the frame stretched to its display aspect) the drawn area
  // has the photo's proportions.
  const double screen_width = static_cast<double>(placement->width) / c.frame_width * aspect.width;
  const double screen_height = static_cast<double>(placement->height) / c.frame_height * aspect.height;
  const double photo = static_cast<double>(c.photo_width) / c.photo_height;
  EXPECT_NEAR(screen_width / screen_height / photo, 1.0, 0.01);
}

constexpr auto kFit = PictureShape::Fit;
constexpr auto kFill = PictureShape::Fill;

INSTANTIATE_TEST_SUITE_P(
    PhotosOnFrames, PictureShapeTable,
    ::testing::Values(
        // A 16:9 photo on a 4:3 PAL frame: PAL pixels are 16/15 as wide as high.
        ShapeCase{"wide_on_pal43_fit", 1920, 1080, 720, 576, 2, kFit, {0, 72, 720, 432}},
        ShapeCase{"wide_on_pal43_fill", 1920, 1080, 720, 576, 2, kFill, {-120, 0, 960, 576}},
        // The same photo on a 16:9 frame fills it exactly either way.
        ShapeCase{"wide_on_pal169_fit", 1920, 1080, 720, 576, 3, kFit, {0, 0, 720, 576}},
        ShapeCase{"wide_on_pal169_fill", 1920, 1080, 720, 576, 3, kFill, {0, 0, 720, 576}},
        ShapeCase{"wide_on_ntsc169_fit", 1280, 720, 720, 480, 3, kFit, {0, 0, 720, 480}},
        // A 4:3 photo on a 4:3 NTSC frame (pixels 8/9 as wide as high).
        ShapeCase{"normal_on_ntsc43_fit", 640, 480, 720, 480, 2, kFit, {0, 0, 720, 480}},
        ShapeCase{"normal_on_pal169_fit", 640, 480, 720, 576, 3, kFit, {90, 0, 540, 576}},
        ShapeCase{"normal_on_pal169_fill", 640, 480, 720, 576, 3, kFill, {0, -96, 720, 768}},
        // A portrait photo: bars left and right, or the top and bottom cut.
        ShapeCase{"portrait_on_pal43_fit", 480, 640, 720, 576, 2, kFit, {157, 0, 405, 576}},
        ShapeCase{"portrait_on_pal43_fill", 480, 640, 720, 576, 2, kFill, {0, -224, 720, 1024}},
        ShapeCase{"portrait_on_ntsc43_fit", 480, 640, 720, 480, 2, kFit, {157, 0, 405, 480}},
        // Square pixels: the frame's own proportions.
        ShapeCase{"square_on_square_pixels_fit", 1000, 1000, 720, 576, 1, kFit, {72, 0, 576, 576}},
        ShapeCase{"square_on_square_pixels_fill", 1000, 1000, 720, 576, 1, kFill, {0, -72, 720, 720}},
        // A small MPEG-4 frame (no aspect code: 4:3).
        ShapeCase{"wide_on_qcif_fit", 1600, 900, 176, 144, 2, kFit, {0, 18, 176, 108}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureShape, StretchAndEmptySizesDrawOverTheWholeFrame) {
  const DisplayAspect pal = DisplayAspectOf(2, 720, 576);
  EXPECT_FALSE(PlaceOnFrame(PictureShape::Stretch, 1920, 1080, 720, 576, pal).has_value());
  EXPECT_FALSE(PlaceOnFrame(PictureShape::Fit, 0, 1080, 720, 576, pal).has_value());
  EXPECT_FALSE(PlaceOnFrame(PictureShape::Fill, 1920, 1080, 720, 0, pal).has_value());
}

TEST(PictureShape, AspectCodesGiveTheDisplayProportions) {
  struct {
    int code, width, height;
  } cases[] = {{1, 720, 576}, {2, 4, 3}, {3, 16, 9}, {4, 221, 100}, {0, 4, 3}, {9, 4, 3}};
  for (const auto& c : cases) {
    const DisplayAspect a = DisplayAspectOf(c.code, 720, 576);
    EXPECT_EQ(a.width * c.height, a.height * c.width) << "code " << c.code;
  }
}

TEST(PictureShape, FramesAreShownAtTheirDisplayAspect) {
  struct {
    int width, height, code, shown_width;
  } cases[] = {{720, 576, 2, 768}, {720, 480, 2, 640}, {720, 576, 3, 1024}, {720, 480, 3, 853},
               {352, 288, 1, 352}, {176, 144, 2, 192}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShownWidth(c.height, DisplayAspectOf(c.code, c.width, c.height)), c.shown_width)
        << c.width << "x" << c.height << " code " << c.code;
  }
}

}  // namespace
}  // namespace mirvane
