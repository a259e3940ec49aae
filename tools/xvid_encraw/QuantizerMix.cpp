/*
 * Lets an xvid encoder code one picture at a quantizer between two whole ones. On each frame call
 * the plugin entry builds two quantizer fields, prices each macroblock in both, picks the ones to
 * raise and writes the mixed field back as differences. The caller's QuantizerMix serves as the
 * plugin handle, so it must outlive the encoder. Creation stores the inner masking plugin's handle
 * in it, which the frame calls use and destruction releases.
 */
#include "xvid_encraw/QuantizerMix.h"

#include <algorithm>
#include <cstdint>

#include "xvid_encraw/ClampedLumiMasking.h"

namespace tools {
namespace {

constexpr int kMinQuant = 1;
constexpr int kMaxQuant = 31;
constexpr int kLargestStep = 2;  // what a macroblock's dquant codes

// The field the encoder would derive for frame quantizer `quant`: with
// masking as the masking plugin makes it, else `quant` everywhere.
std::vector<int> FieldAt(const QuantizerMix& mix, const xvid_plg_data_t& data, int quant) {
  const std::size_t count = static_cast<std::size_t>(data.mb_width) * static_cast<std::size_t>(data.mb_height);
  std::vector<int> field(count, quant);
  if (!mix.luminance_masking) return field;
  std::vector<int> steps(count, 0);
  // The masking runs on a copy with its own quantizer and zeroed steps, so the encoder's values
  // stay untouched and the function can run once per quantizer. If it fails, the uniform field is
  // returned.
  xvid_plg_data_t copy = data;
  copy.quant = quant;
  copy.dquant = steps.data();
  copy.dquant_stride = data.mb_width;
  if (ClampedLumiMasking(mix.masking, XVID_PLG_FRAME, &copy, nullptr) != 0) return field;
  // The first macroblock takes the frame quantizer; each next one adds its step.
  field[0] = copy.quant;
  // The sum runs on across row ends, as the steps are packed at mb_width: a start of 10 with steps
  // 2 and -1 gives 10, 12, 11.
  for (std::size_t i = 1; i < count; ++i) field[i] = field[i - 1] + steps[i];
  return field;
}

// Each macroblock's cost at its field in `low` and in `high`, transformed one
// at a time: the transforms of a whole frame would take megabytes of fresh
// pages.
void CostsAt(const xvid_plg_data_t& data, const std::vector<int>& low, const std::vector<int>& high,
             std::vector<MacroblockCost>& at_low, std::vector<MacroblockCost>& at_high) {
  auto plane = [&](int i) { return PlaneView{static_cast<const uint8_t*>(data.current.plane[i]), data.current.stride[i]}; };
  at_low.resize(low.size());
  at_high.resize(high.size());
  for (int y = 0; y < data.mb_height; ++y) {
    for (int x = 0; x < data.mb_width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(data.mb_width) + static_cast<std::size_t>(x);
      const MacroblockCoefficients mb = MacroblockTransform(plane(0), plane(1), plane(2), x, y);
      at_low[i] = CostAt(mb, low[i]);
      at_high[i] = CostAt(mb, high[i]);
    }
  }
}

int Frame(QuantizerMix& mix, xvid_plg_data_t& data) {
  if (data.type == XVID_TYPE_BVOP || data.dquant == nullptr) return 0;
  // The top is 30 so that quant + 1 is still a valid quantizer; an incoming 31 is mixed from 30
  // and 31.
  const int quant = std::clamp(data.quant, kMinQuant, kMaxQuant - 1);
  const std::vector<int> low = FieldAt(mix, data, quant);
  const std::vector<int> high = FieldAt(mix, data, quant + 1);
  std::vector<MacroblockCost> at_low, at_high;
  CostsAt(data, low, high, at_low, at_high);
  const std::vector<bool> raise = RaisedMacroblocks(at_low, at_high, mix.share);
  const std::vector<int> field = MixFields(low, high, raise);
  // The first macroblock has no predecessor and takes the frame quantizer, so its value goes here
  // and its difference stays 0.
  data.quant = field[0];
  for (int y = 0; y < data.mb_height; ++y) {
    for (int x = 0; x < data.mb_width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(data.mb_width) + static_cast<std::size_t>(x);
      // The encoder's array has its own stride while the field is packed, hence two indices. A
      // row's first macroblock is coded against the last one of the row above.
      data.dquant[y * data.dquant_stride + x] = i == 0 ? 0 : field[i] - field[i - 1];
    }
  }
  return 0;
}

}  // namespace

std::vector<int> MixFields(std::span<const int> field_q, std::span<const int> field_q1, const std::vector<bool>& raise) {
  std::vector<int> field(field_q.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The limit is taken from the value already written, not from the one wanted, so a jump
    // spreads over several macroblocks: 10, 14, 14 becomes 10, 12, 14. As the previous value is
    // within 1..31, the lower bound never exceeds the upper.
    const int wanted = std::clamp(raise[i] ? field_q1[i] : field_q[i], kMinQuant, kMaxQuant);
    field[i] = i == 0 ? wanted
                      : std::clamp(wanted, std::max(kMinQuant, field[i - 1] - kLargestStep),
                                   std::min(kMaxQuant, field[i - 1] + kLargestStep));
  }
  return field;
}

std::vector<bool> RaisedMacroblocks(std::span<const MacroblockCost> low, std::span<const MacroblockCost> high,
                                    double share) {
  const std::size_t count = low.size();
  std::vector<double> saved(count), added(count);
  std::vector<std::size_t> order;
  double total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    saved[i] = low[i].bits - high[i].bits;
    added[i] = high[i].distortion - low[i].distortion;
    // Dropping these also keeps every saving in the sort positive, which its cross-multiplied
    // comparison needs.
    if (saved[i] <= 0) continue;
    order.push_back(i);
    total += saved[i];
  }
  // a / sa < b / sb without dividing (both savings are positive).
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return added[a] * saved[b] < added[b] * saved[a]; });
  std::vector<bool> raise(count, false);
  double taken = 0;
  for (std::size_t i : order) {
    // With savings 10, 6, 4 in sorted order and a share of 0.5 the limit is 10: the first is taken
    // (5 < 10), the second is not (10 + 3). Stopping here, rather than trying smaller ones further
    // on, makes the choice a prefix of the order, so a larger share only adds to it.
    if (taken + saved[i] / 2 >= share * total) break;
    raise[i] = true;
    taken += saved[i];
  }
  return raise;
}

int QuantizerMixPlugin(void* handle, int opt, void* param1, void* param2) {
  switch (opt) {
    case XVID_PLG_INFO:
      // Asks the encoder for the array of quantizer differences that Frame fills.
      static_cast<xvid_plg_info_t*>(param1)->flags = XVID_REQDQUANTS;
      return 0;
    case XVID_PLG_CREATE: {
      auto* create = static_cast<xvid_plg_create_t*>(param1);
      auto* mix = static_cast<QuantizerMix*>(create->param);
      if (mix->luminance_masking) {
        xvid_plugin_lumimasking_t masking{};
        masking.version = XVID_VERSION;
        masking.method = 0;  // luminance masking, not variance masking
        // A copy, so that the encoder's own structure keeps the mix as its parameter while the
        // masking plugin gets its settings.
        xvid_plg_create_t inner = *create;
        inner.param = &masking;
        const int created = xvid_plugin_lumimasking(nullptr, XVID_PLG_CREATE, &inner, &mix->masking);
        if (created < 0) return created;
      }
      *static_cast<void**>(param2) = mix;
      return 0;
    }
    case XVID_PLG_DESTROY: {
      auto* mix = static_cast<QuantizerMix*>(handle);
      // Only the masking plugin's handle is released; the mix belongs to the caller. Clearing the
      // handle keeps a repeated call from releasing it twice.
      if (mix != nullptr && mix->masking != nullptr) {
        xvid_plugin_lumimasking(mix->masking, XVID_PLG_DESTROY, param1, nullptr);
        mix->masking = nullptr;
      }
      return 0;
    }
    case XVID_PLG_BEFORE:
    case XVID_PLG_AFTER:
      return 0;
    case XVID_PLG_FRAME:
      return Frame(*static_cast<QuantizerMix*>(handle), *static_cast<xvid_plg_data_t*>(param1));
  }
  return XVID_ERR_FAIL;
}

}  // namespace tools
