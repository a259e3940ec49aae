// The TGA layout the preview's reader relies on: 18-byte header, type 2,
// 24 bits, rows from the bottom up.
#include "common/Tga.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Tga, HeaderAndBottomUpRows) {
  // 2 × 2 pixels, top row then bottom row, with two padding bytes per row
  // that must not reach the file.
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE,   // top: (1,2,3) (4,5,6)
                                       7, 8, 9, 10, 11, 12, 0xEE, 0xEE};  // bottom
  const auto tga = tools::EncodeTga({2, 2, 8, pixels.data()});
  const std::vector<uint8_t> expected = {
      0, 0, 2,                 // no id field, no colour map, uncompressed true colour
      0, 0, 0, 0, 0,           // no colour map: first entry, length, entry size
      0, 0, 0, 0,              // x and y origin
      2, 0, 2, 0,              // width, height
      24, 0,                   // bits per pixel; bottom-left origin, no alpha
      7, 8, 9, 10, 11, 12,     // bottom row first
      1, 2, 3, 4, 5, 6};
  EXPECT_EQ(tga, expected);
}

TEST(Tga, SizeIsLittleEndianSixteenBits) {
  const std::vector<uint8_t> pixels(300 * 3, 0);
  const auto tga = tools::EncodeTga({300, 1, 900, pixels.data()});
  EXPECT_EQ(tga[12], 0x2C);
  EXPECT_EQ(tga[13], 0x01);
  EXPECT_EQ(tga.size(), 18u + 900u);
}

TEST(Tga, RefusesAnEmptyPicture) {
  EXPECT_THROW(tools::EncodeTga({0, 4, 0, nullptr}), std::invalid_argument);
}

}  // namespace
