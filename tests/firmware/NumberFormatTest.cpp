#include "firmware/NumberFormat.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

TEST(NumberFormat, HexDigitsAreUpperCaseAndZeroPadded) {
  EXPECT_EQ(Hex4(0x40), "0040");
  EXPECT_EQ(Hex4(0x1F80), "1F80");
  // 70000 is 0x11170, so the leading 1 is lost.
  EXPECT_EQ(Hex4(70000), "1170");  // only the low 16 bits
  EXPECT_EQ(Hex8(0x9A30), "00009A30");
  EXPECT_EQ(Hex8(0xFFFFFFFEu), "FFFFFFFE");
}

TEST(NumberFormat, HexSizeKeepsEveryDigitOfASize) {
  EXPECT_EQ(HexSize(0x40), "0040");
  EXPECT_EQ(HexSize(0xFFFF), "FFFF");
  EXPECT_EQ(HexSize(70000), "11170");  // the low 16 bits alone would claim 4464 bytes
  EXPECT_EQ(HexSize(206758), "327A6");
  EXPECT_EQ(HexSize(-2), "FFFE");  // a negative spare keeps its 16-bit form
}

TEST(NumberFormat, FixedPointHasTwoDecimalsRightAligned) {
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, " 0.00"},        {260, " 0.25"},       {4000, " 3.91"},
      {1048448, "1023.88"},  // wider than 5: not cut
      {16512, "16.13"},    // 16.125: a half rounds away from zero
      {-2, "-0.00"},       {-1536, "-1.50"},     {102400, "100.00"},
  };
  // The count is divided by 1024: 4000 / 1024 = 3.906 gives 3.91, padded to five characters. A
  // tiny negative keeps its sign.
  for (const Case& c : cases) EXPECT_EQ(KiloBytes(c.bytes), c.text) << c.bytes;
}

TEST(NumberFormat, PaddedNumbers) {
  EXPECT_EQ(PadNumber(720, 4), " 720");
  EXPECT_EQ(PadNumber(12345, 4), "12345");
}

}  // namespace
}  // namespace mirvane
