#pragma once

#include <xvid.h>

#include <span>
#include <vector>

#include "xvid_encraw/MacroblockCost.h"

namespace tools {

// A quantizer between two whole ones: a share of the macroblocks is coded
// with the quantizer field of `quantizer` + 1, the others with that of
// `quantizer` (with luminance masking, each field as the masking makes it
// for that frame quantizer). The output length then falls step by step
// between the two whole quantizers' lengths instead of jumping from one to
// the other.
//
// The raised macroblocks are those that lose the least picture per byte
// saved: each macroblock's added squared error over its bits saved, going
// from its field at `quantizer` to its field at `quantizer` + 1, both
// estimated from the frame's transform (MacroblockCost). The share counts
// the bits saved, so that the length falls about evenly with it, and a
// larger share raises every macroblock a smaller one raises, so the length
// never grows with it.
struct QuantizerMix {
  // The frame's whole quantizer comes from the encoder (its quant).
  double share = 0.0;  // of the macroblocks' weight, at quantizer + 1: 0..1
  bool luminance_masking = false;
  // Set by the plugin while the encoder lives: the masking plugin's handle.
  void* masking = nullptr;
};

// The xvid encoder plugin for a QuantizerMix (its parameter). It replaces the
// luminance masking plugin: it runs that itself for both fields.
int QuantizerMixPlugin(void* handle, int opt, void* param1, void* param2);

// The absolute quantizer of each macroblock, in coding order, as one field
// mixes the two: field_q where `raise` is false, field_q1 where it is true,
// every step from one macroblock to the next held within the +-2 a
// macroblock header can code and every value within 1..31.
std::vector<int> MixFields(std::span<const int> field_q, std::span<const int> field_q1, const std::vector<bool>& raise);

// Which macroblocks to raise, given each one's cost at its lower and its
// higher quantizer: the least added distortion per bit saved first, ties
// going to the earlier macroblock, as long as the bits saved stay within
// `share` of all bits the raise could save (each one counted up to its
// middle). A macroblock that saves no bits is never raised.
std::vector<bool> RaisedMacroblocks(std::span<const MacroblockCost> low, std::span<const MacroblockCost> high,
                                    double share);

}  // namespace tools
