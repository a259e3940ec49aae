#include "xvid_encraw/MacroblockCost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <span>

namespace tools {
namespace {

// Lengths of the intra AC VLC without its sign bit, by last, run and level
// (from level 1 up); a pair beyond these lengths is escaped.
constexpr int kLevels0[][27] = {
    {2, 3, 4, 5, 5, 6, 6, 6, 7, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12},
    {4, 6, 7, 8, 9, 9, 10, 11, 12, 12},
    {5, 7, 9, 10, 12},
    {6, 8, 9, 10},
    {6, 9, 10},
    {6, 9, 10},
    {7, 9, 12},
    {7, 9, 12},
    {8, 10},
    {8, 11},
    {8},
    {9},
    {9},
    {10},
    {12},
};
constexpr int kLevels1[][8] = {
    {4, 6, 8, 9, 10, 11, 11, 12},
    {6, 9, 10},
    {6, 10},
    {7, 11},
    {7, 11},
    {7, 12},
    {8, 12},
    {8}, {8}, {8}, {9}, {9}, {9}, {9}, {9}, {11}, {11}, {12}, {12}, {12}, {12},
};
constexpr int kEscapeBits = 7;
constexpr int kFixedLengthEscapeBits = kEscapeBits + 2 + 1 + 6 + 1 + 12 + 1;  // mode, last, run, level, markers

std::span<const int> LevelLengths(bool last, int run) {
  auto lengths = [](std::span<const int> row) { return row.subspan(0, std::find(row.begin(), row.end(), 0) - row.begin()); };
  if (!last) return run < static_cast<int>(std::size(kLevels0)) ? lengths(kLevels0[run]) : std::span<const int>{};
  return run < static_cast<int>(std::size(kLevels1)) ? lengths(kLevels1[run]) : std::span<const int>{};
}

// The longest run the table codes with each level (index 1..27), or -1.
struct LongestRuns {
  int run[2][28];
  LongestRuns() {
    for (int last = 0; last < 2; ++last)
      for (int level = 1; level < 28; ++level) {
        run[last][level] = -1;
        for (int r = 0; r < (last ? static_cast<int>(std::size(kLevels1)) : static_cast<int>(std::size(kLevels0))); ++r)
          if (static_cast<int>(LevelLengths(last == 1, r).size()) >= level) run[last][level] = r;
      }
  }
};

int LongestRun(bool last, int level) {
  static const LongestRuns runs;
  return level >= 1 && level < 28 ? runs.run[last ? 1 : 0][level] : -1;
}

// The table's own length (with the sign) of a pair, or 0 where it has none.
int TableBits(bool last, int run, int level) {
  const std::span<const int> lengths = LevelLengths(last, run);
  return level >= 1 && level <= static_cast<int>(lengths.size()) ? lengths[static_cast<std::size_t>(level - 1)] + 1 : 0;
}

// Zigzag order: raster index of each scan position.
constexpr std::array<int, 64> Zigzag() {
  std::array<int, 64> order{};
  int at = 0;
  for (int diagonal = 0; diagonal < 15; ++diagonal) {
    for (int i = 0; i <= diagonal; ++i) {
      const int row = diagonal % 2 == 1 ? i : diagonal - i;
      const int column = diagonal - row;
      if (row < 8 && column < 8) order[static_cast<std::size_t>(at++)] = row * 8 + column;
    }
  }
  return order;
}
constexpr std::array<int, 64> kZigzag = Zigzag();

// Lengths of the DC size codes (luma, chroma) by size 0..12.
constexpr int kLumaDcSize[13] = {3, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr int kChromaDcSize[13] = {2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

int DcBits(int difference, bool luma) {
  int size = 0;
  for (int magnitude = std::abs(difference); magnitude > 0; magnitude >>= 1) ++size;
  size = std::min(size, 12);
  return (luma ? kLumaDcSize : kChromaDcSize)[size] + size + (size > 8 ? 1 : 0);
}

int DcScaler(int quant, bool luma) {
  if (quant < 5) return 8;
  if (luma) return quant < 9 ? 2 * quant : quant < 25 ? quant + 8 : 2 * quant - 16;
  return quant < 25 ? (quant + 13) / 2 : quant - 6;
}

struct BlockCost {
  double distortion = 0;
  int ac_bits = 0;
  int dc_level = 0;
};

// IntraAcBits for every run and level a block can have (levels above
// kTabledLevels take the fixed-length escape like the last one tabled).
constexpr int kTabledLevels = 64;
struct AcBitsTable {
  int16_t bits[2][64][kTabledLevels + 1];
  AcBitsTable() {
    for (int last = 0; last < 2; ++last)
      for (int run = 0; run < 64; ++run)
        for (int level = 1; level <= kTabledLevels; ++level)
          bits[last][run][level] = static_cast<int16_t>(IntraAcBits(last == 1, run, level));
  }
  int operator()(bool last, int run, int level) const { return bits[last ? 1 : 0][run][std::min(level, kTabledLevels)]; }
};

BlockCost CostOfBlock(const std::array<double, 64>& c, int quant, bool luma, const AcBitsTable& ac_bits) {
  BlockCost cost;
  const int scaler = DcScaler(quant, luma);
  // The encoder's transform gives whole numbers: rounded as it rounds them.
  const int dc = static_cast<int>(c[0] + 0.5);
  cost.dc_level = (dc + scaler / 2) / scaler;
  const double dc_back = static_cast<double>(cost.dc_level) * scaler;
  cost.distortion += (c[0] - dc_back) * (c[0] - dc_back);
  const int step = 2 * quant;
  const uint32_t divide = (1u << 16) / static_cast<uint32_t>(step) + 1;
  const int middle = quant % 2 == 1 ? quant : quant - 1;
  int levels[64] = {};
  int last_coded = 0;
  for (int i = 1; i < 64; ++i) {
    const double value = c[static_cast<std::size_t>(kZigzag[static_cast<std::size_t>(i)])];
    // |c| / 2q by a multiplication, as the encoder divides (exact for the
    // magnitudes a transform of samples reaches).
    const int level = static_cast<int>((static_cast<uint32_t>(std::fabs(value) + 0.5) * divide) >> 16);
    const double back = level == 0 ? 0.0 : std::copysign(static_cast<double>(step * level + middle), value);
    cost.distortion += (value - back) * (value - back);
    levels[i] = level;
    if (level != 0) last_coded = i;
  }
  int run = 0;
  for (int i = 1; i <= last_coded; ++i) {
    if (levels[i] == 0) {
      ++run;
      continue;
    }
    cost.ac_bits += ac_bits(i == last_coded, run, levels[i]);
    run = 0;
  }
  return cost;
}

// Orthonormal 8-point DCT basis, by sample then frequency: basis[x][u].
std::array<std::array<double, 8>, 8> Basis() {
  std::array<std::array<double, 8>, 8> basis{};
  for (int x = 0; x < 8; ++x)
    for (int u = 0; u < 8; ++u)
      basis[static_cast<std::size_t>(x)][static_cast<std::size_t>(u)] =
          (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * std::numbers::pi / 16.0);
  return basis;
}

// Rows, then columns; the innermost loops run over the frequencies, along
// contiguous basis rows, so that they compile to vector operations.
void Transform(const uint8_t* samples, int stride, std::array<double, 64>& out) {
  static const std::array<std::array<double, 8>, 8> basis = Basis();
  double rows[8][8] = {};  // each row transformed: rows[y][u]
  for (int y = 0; y < 8; ++y) {
    const uint8_t* row = samples + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < 8; ++x) {
      const double sample = row[x];
      for (int u = 0; u < 8; ++u) rows[y][u] += basis[static_cast<std::size_t>(x)][static_cast<std::size_t>(u)] * sample;
    }
  }
  out.fill(0);
  for (int y = 0; y < 8; ++y)
    for (int v = 0; v < 8; ++v) {
      const double weight = basis[static_cast<std::size_t>(y)][static_cast<std::size_t>(v)];
      for (int u = 0; u < 8; ++u) out[static_cast<std::size_t>(v * 8 + u)] += weight * rows[y][u];
    }
}

}  // namespace

int IntraAcBits(bool last, int run, int level) {
  level = std::abs(level);
  if (const int bits = TableBits(last, run, level)) return bits;
  // Escape 1: the level less the longest level of the run.
  const int longest_level = static_cast<int>(LevelLengths(last, run).size());
  if (longest_level > 0)
    if (const int bits = TableBits(last, run, level - longest_level)) return kEscapeBits + 1 + bits;
  // Escape 2: the run less one more than the longest run of the level.
  const int longest_run = LongestRun(last, level);
  if (longest_run >= 0)
    if (const int bits = TableBits(last, run - longest_run - 1, level)) return kEscapeBits + 2 + bits;
  return kFixedLengthEscapeBits;
}

MacroblockCoefficients MacroblockTransform(PlaneView y, PlaneView u, PlaneView v, int mb_x, int mb_y) {
  MacroblockCoefficients mb;
  for (int b = 0; b < 4; ++b) {
    const uint8_t* at = y.samples + static_cast<std::ptrdiff_t>(16 * mb_y + 8 * (b / 2)) * y.stride + 16 * mb_x + 8 * (b % 2);
    Transform(at, y.stride, mb.block[static_cast<std::size_t>(b)]);
  }
  Transform(u.samples + static_cast<std::ptrdiff_t>(8 * mb_y) * u.stride + 8 * mb_x, u.stride, mb.block[4]);
  Transform(v.samples + static_cast<std::ptrdiff_t>(8 * mb_y) * v.stride + 8 * mb_x, v.stride, mb.block[5]);
  return mb;
}

MacroblockCost CostAt(const MacroblockCoefficients& coefficients, int quant) {
  static const AcBitsTable ac_bits;
  MacroblockCost cost;
  BlockCost blocks[6];
  for (std::size_t b = 0; b < 6; ++b) {
    blocks[b] = CostOfBlock(coefficients.block[b], quant, b < 4, ac_bits);
    cost.distortion += blocks[b].distortion;
    cost.bits += blocks[b].ac_bits;
  }
  // Each luma DC from a neighbour inside the macroblock (the first from the
  // second), each chroma DC from the middle grey: the prediction the encoder
  // makes from the neighbouring macroblocks is not known here.
  constexpr int kFrom[4] = {1, 0, 0, 2};
  for (std::size_t b = 0; b < 4; ++b)
    cost.bits += DcBits(blocks[b].dc_level - blocks[static_cast<std::size_t>(kFrom[b])].dc_level, true);
  const int grey = (128 * 8 + DcScaler(quant, false) / 2) / DcScaler(quant, false);
  for (std::size_t b = 4; b < 6; ++b) cost.bits += DcBits(blocks[b].dc_level - grey, false);
  return cost;
}

}  // namespace tools
