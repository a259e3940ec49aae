// The rate and distortion estimate the quantizer mix ranks macroblocks by:
// the intra AC code lengths with their escapes, the cost of hand-made
// coefficients at several quantizers, and the transform of a frame's
// macroblocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xvid_encraw/MacroblockCost.h"

namespace mirvane::test {
namespace {

TEST(MacroblockCost, IntraAcBitsByTableAndEscape) {
  struct Case {
    bool last;
    int run, level, bits;
    const char* why;
  } cases[] = {
      {false, 0, 1, 3, "the shortest code and its sign"},
      {false, 0, -1, 3, "the sign costs the same either way"},
      {false, 0, 27, 13, "the longest level of run 0"},
      {false, 1, 10, 13, ""},
      {false, 14, 1, 13, "the longest run"},
      {true, 0, 1, 5, "last"},
      {true, 0, 8, 13, ""},
      {true, 20, 1, 13, "the longest last run"},
      {false, 0, 28, 7 + 1 + 3, "escape 1: level 28 less 27"},
      {false, 2, 7, 7 + 1 + 8, "escape 1: level 7 less 5 at run 2"},
      {false, 15, 1, 7 + 2 + 3, "escape 2: run 15 less 14 + 1"},
      {true, 22, 1, 7 + 2 + 7, "escape 2: run 22 less 20 + 1"},
      {false, 0, 60, 30, "fixed length: neither fits"},
      {true, 1, 10, 30, "fixed length: level 10 has no last run"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tools::IntraAcBits(c.last, c.run, c.level), c.bits)
        << (c.last ? "last " : "") << "run " << c.run << " level " << c.level << ": " << c.why;
  }
}

// A grey macroblock (every DC 1024) with AC coefficients put in its first
// block: 10 at zigzag position 1 and -20 at position 3 (row 2, column 0).
TEST(MacroblockCost, CostOfCoefficientsAtEachQuantizer) {
  tools::MacroblockCoefficients mb;
  for (auto& block : mb.block) block[0] = 1024;
  const int dc_bits = 4 * 3 + 2 * 2;  // every DC difference 0
  struct Case {
    int quant;
    bool second;
    double distortion;
    double bits;
    const char* why;
  } cases[] = {
      // 10 / 2 = level 5, read back as 11.
      {1, false, 1, dc_bits + 11, "last, run 0, level 5"},
      // 10 / 4 = 2, read back as 4 * 2 + 1 (an even quantizer's middle is one less).
      {2, false, 1, dc_bits + 7, "last, run 0, level 2"},
      {3, false, 1, dc_bits + 5, "10 / 6 = 1, read back as 9"},
      // DC scalers 19 and 12: 1024 comes back as 1026 and 1020.
      {11, false, 4 * 4 + 2 * 16 + 100, dc_bits, "below one step: nothing coded"},
      // DC scalers 12 (luma) and 9 (chroma): 1024 comes back as 1020 and 1026.
      {6, false, 4 * 16 + 2 * 4 + 100, dc_bits, "DC levels rounded"},
      // level 5 then, after one zero, -20 / 2 = level 10 with last: no code, 30 bits.
      {1, true, 1 + 1, dc_bits + 6 + 30, "run 0 level 5, then last run 1 level 10"},
      // -20 / 4 = level 5, back -21; last run 1 codes levels up to 3: escape 1 as level 2.
      {2, true, 1 + 1, dc_bits + 4 + 7 + 1 + 10, "run 0 level 2, then last run 1 level 5"},
  };
  for (const Case& c : cases) {
    tools::MacroblockCoefficients with = mb;
    with.block[0][1] = 10;
    if (c.second) with.block[0][16] = -20;
    const tools::MacroblockCost cost = tools::CostAt(with, c.quant);
    EXPECT_DOUBLE_EQ(cost.distortion, c.distortion) << "quantizer " << c.quant << ": " << c.why;
    EXPECT_EQ(cost.bits, c.bits) << "quantizer " << c.quant << ": " << c.why;
  }
}

// Two macroblocks side by side: the first has quadrants 10, 20, 30, 40 and
// chroma 50 and 60, the second a pattern. Each block's DC is eight times its
// mean, a flat block has no AC, and the transform keeps the energy.
TEST(MacroblockCost, TransformOfEachBlockInCodingOrder) {
  const int width = 32, height = 16;
  std::vector<uint8_t> y(width * height), u(16 * 8), v(16 * 8);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      y[r * width + c] = static_cast<uint8_t>(10 * (1 + c / 8 + 2 * (r / 8)));
      y[r * width + 16 + c] = static_cast<uint8_t>((r * 37 + c * 91 + r * c * 13) % 256);
    }
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 16; ++c) {
      u[r * 16 + c] = c < 8 ? 50 : static_cast<uint8_t>(r * 30 + c);
      v[r * 16 + c] = c < 8 ? 60 : static_cast<uint8_t>(255 - r * c * 3);
    }
  const tools::MacroblockCoefficients frame[2] = {
      tools::MacroblockTransform({y.data(), width}, {u.data(), 16}, {v.data(), 16}, 0, 0),
      tools::MacroblockTransform({y.data(), width}, {u.data(), 16}, {v.data(), 16}, 1, 0)};
  const double flat[6] = {10, 20, 30, 40, 50, 60};
  for (int b = 0; b < 6; ++b) {
    EXPECT_NEAR(frame[0].block[b][0], 8 * flat[b], 1e-9) << "block " << b;
    for (int i = 1; i < 64; ++i) EXPECT_NEAR(frame[0].block[b][i], 0, 1e-9) << "block " << b << " coefficient " << i;
  }
  for (int b = 0; b < 6; ++b) {
    const uint8_t* at = b < 4 ? y.data() + (8 * (b / 2)) * width + 16 + 8 * (b % 2) : (b == 4 ? u.data() : v.data()) + 8;
    const int stride = b < 4 ? width : 16;
    double sum = 0, energy = 0;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        sum += at[r * stride + c];
        energy += static_cast<double>(at[r * stride + c]) * at[r * stride + c];
      }
    double coefficients = 0;
    for (double x : frame[1].block[b]) coefficients += x * x;
    EXPECT_NEAR(frame[1].block[b][0], sum / 8, 1e-9) << "block " << b;
    EXPECT_NEAR(coefficients, energy, 1e-6 * energy) << "block " << b;
  }
  // A horizontal cosine of one cycle per block lands in the first row only.
  std::vector<uint8_t> wave(16 * 16);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) wave[r * 16 + c] = static_cast<uint8_t>(128 + std::lround(100 * std::cos((2 * (c % 8) + 1) * 2 * M_PI / 16)));
  const auto waved = tools::MacroblockTransform({wave.data(), 16}, {u.data(), 16}, {v.data(), 16}, 0, 0);
  EXPECT_NEAR(waved.block[0][2], 400 * std::sqrt(2.0), 4) << "100 * 4 * sqrt(8) / 2 at row 0, column 2 (samples rounded)";
  EXPECT_NEAR(waved.block[0][16], 0, 1e-9) << "nothing vertical";
}

}  // namespace
}  // namespace mirvane::test
