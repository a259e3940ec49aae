// The preview's picture from TGA files of the depths and orientations the
// decoder may write.

#include "export/TgaPreview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "export/ExportFixtures.h"

namespace mirvane {
namespace {

using test::Bytes;

// A 3 x 2 picture, top row dark and bottom row light, every pixel distinct:
// top-down, left to right, B G R.
const Bytes kTop = {10, 20, 30, 11, 21, 31, 12, 22, 32};
const Bytes kBottom = {200, 210, 220, 201, 211, 221, 202, 212, 222};

// The rows in file order, with an alpha byte per pixel when depth is 32.
Bytes FileRows(const std::vector<Bytes>& rows, int depth) {
  Bytes out;
  for (const Bytes& row : rows) {
    for (size_t p = 0; p < row.size(); p += 3) {
      out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(p),
                 row.begin() + static_cast<std::ptrdiff_t>(p + 3));
      if (depth == 32) out.push_back(static_cast<uint8_t>(0x80 + p));
    }
  }
  return out;
}

TEST(TgaPreviewTest, RowsTopDownInBgrWhateverTheFileLayout) {
  Bytes expected = kTop;
  expected.insert(expected.end(), kBottom.begin(), kBottom.end());
  struct Case {
    int depth;
    bool top_down;
  } cases[] = {{24, false}, {24, true}, {32, false}, {32, true}};
  test::TempDir dir;
  for (const Case& c : cases) {
    const auto rows = c.top_down ? std::vector<Bytes>{kTop, kBottom} : std::vector<Bytes>{kBottom, kTop};
    const std::string path = dir.Write("p.tga", test::TgaFile(3, 2, c.depth, c.top_down, FileRows(rows, c.depth)));
    const auto picture = LoadTgaPreview(path, 7);
    ASSERT_TRUE(picture) << c.depth << (c.top_down ? " top-down" : " bottom-up");
    EXPECT_EQ(picture->bgr, expected) << c.depth << (c.top_down ? " top-down" : " bottom-up");
    EXPECT_EQ(picture->caption, "BackGround #7  3x2");
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->outer_width, 3);
    EXPECT_EQ(picture->outer_height, 26);
  }
}

TEST(TgaPreviewTest, GreyPictureGivesEqualChannels) {
  test::TempDir dir;
  const auto picture = LoadTgaPreview(dir.Write("g.tga", test::TgaFile(2, 1, 8, true, {0x10, 0xF0})), 1);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bgr, (Bytes{0x10, 0x10, 0x10, 0xF0, 0xF0, 0xF0}));
}

TEST(TgaPreviewTest, NoPictureWhenTheFileIsMissingOrNotAPicture) {
  test::TempDir dir;
  EXPECT_FALSE(LoadTgaPreview(dir.File("missing.tga"), 1));
  EXPECT_FALSE(LoadTgaPreview(dir.Write("empty.tga", {}), 1));
  EXPECT_FALSE(LoadTgaPreview(dir.Write("text.tga", Bytes(40, 'x')), 1));
}

}  // namespace
}  // namespace mirvane
