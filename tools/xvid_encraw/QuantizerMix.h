#pragma once

#include <xvid.h>

#include <cstdint>
#include <span>
#include <vector>

namespace tools {

// A quantizer between two whole ones: a share of the macroblocks is coded
// with the quantizer field of `quantizer` + 1, the others with that of
// `quantizer` (with luminance masking, each field as the masking makes it
// for that frame quantizer). The output length then falls step by step
// between the two whole quantizers' lengths instead of jumping from one to
// the other.
//
// The raised macroblocks are the busiest ones (largest luma variance): a
// coarser step shows least where the picture is busy, and there it saves the
// most bytes per macroblock, so the fewest macroblocks change and the fewest
// quantizer changes are coded (measured against the flattest first and
// against raster order: 0.1-0.2 dB better in the same bytes). The share
// counts each macroblock by an estimate of the bits it takes (MacroblockWeight),
// so that the length falls about evenly with it: counted one each, the first
// tenth of the busiest macroblocks saved most of what the next whole
// quantizer saves.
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

// A macroblock's estimated share of the bits at quantizer `quant`, from the
// variance of its luma samples (times 65536, as LumaVariances gives it): about
// log2 of its sample spread over the quantizer step.
double MacroblockWeight(int64_t variance, int quant);

// Which macroblocks to raise: the busiest (largest variance) first, ties
// going to the earlier macroblock, as long as the weights taken stay within
// `share` of all weights (each one counted up to its middle).
std::vector<bool> RaisedMacroblocks(std::span<const int64_t> variance, int quant, double share);

}  // namespace tools
