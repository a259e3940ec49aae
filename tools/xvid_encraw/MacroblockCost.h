#pragma once

#include <array>
#include <cstdint>

namespace tools {

// The transform of one macroblock of an intra picture: its four luma and two
// chroma 8x8 blocks, each in the DCT's own scale (the DC term is eight times
// the block's mean), rows first, in the order the macroblock codes them.
struct MacroblockCoefficients {
  std::array<std::array<double, 64>, 6> block{};
};

// What coding a macroblock at one quantizer costs: the squared error its
// coefficients take (summed over the six blocks; the transform is
// orthonormal, so this is the error in samples bar the final rounding, the
// same at every quantizer) and an estimate of the bits of its coefficients.
struct MacroblockCost {
  double distortion = 0;
  double bits = 0;
};

// One plane of a picture: samples, rows `stride` apart.
struct PlaneView {
  const uint8_t* samples = nullptr;
  int stride = 0;
};

// The transform of the macroblock at column `mb_x`, row `mb_y`. The planes
// must hold whole macroblocks (xvid's own pictures have margins around them).
MacroblockCoefficients MacroblockTransform(PlaneView y, PlaneView u, PlaneView v, int mb_x, int mb_y);

// The bits of one intra AC coefficient as MPEG-4 codes it (its VLC and sign,
// or the escape it takes when the pair is not in the table); `level` != 0.
int IntraAcBits(bool last, int run, int level);

// The cost of a macroblock at `quant` with H.263 intra quantization as xvid
// does it: AC levels |c| / 2q rounded down, read back at the middle of their
// step; DC levels by the DC scaler, rounded. The bits count the AC
// coefficients in zigzag order and each DC level's difference from the block
// before it, not the prediction the encoder chooses nor the headers: what
// matters is how they change with the quantizer.
MacroblockCost CostAt(const MacroblockCoefficients& coefficients, int quant);

}  // namespace tools
