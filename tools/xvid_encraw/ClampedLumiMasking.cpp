#include "xvid_encraw/ClampedLumiMasking.h"

#include <algorithm>

namespace tools {
namespace {

constexpr int kMinQuant = 1;
constexpr int kMaxQuant = 31;

// Rewrites the frame quantizer and the difference field so that the running
// quantizer the encoder derives from them equals the clamped field.
void ClampQuantizerField(xvid_plg_data_t& data) {
  if (data.dquant == nullptr) {
    data.quant = std::clamp(data.quant, kMinQuant, kMaxQuant);
    return;
  }
  int wanted = data.quant;  // the field as the plugin meant it, unclamped
  int written = std::clamp(wanted, kMinQuant, kMaxQuant);
  data.quant = written;
  for (int y = 0; y < data.mb_height; ++y) {
    for (int x = 0; x < data.mb_width; ++x) {
      if (x == 0 && y == 0) continue;  // the first macroblock takes the frame quantizer
      int& step = data.dquant[y * data.dquant_stride + x];
      wanted += step;
      const int target = std::clamp(wanted, kMinQuant, kMaxQuant);
      step = target - written;
      written = target;
    }
  }
}

}  // namespace

int ClampedLumiMasking(void* handle, int opt, void* param1, void* param2) {
  const int result = xvid_plugin_lumimasking(handle, opt, param1, param2);
  if (opt == XVID_PLG_FRAME && result == 0) ClampQuantizerField(*static_cast<xvid_plg_data_t*>(param1));
  return result;
}

}  // namespace tools
