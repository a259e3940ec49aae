#include "xvid_encraw/XvidEncoder.h"

#include "xvid_encraw/ClampedLumiMasking.h"
#include "xvid_encraw/QuantizerMix.h"

#include <xvid.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace tools {
namespace {

// Advanced Simple profile, level 5; xvid.h names levels 0 to 4 only, and
// writes the value given here as profile_and_level_indication.
constexpr int kProfileAdvancedSimpleL5 = 0xF5;

void InitialiseXvid() {
  xvid_gbl_init_t init{};
  init.version = XVID_VERSION;
  if (xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr) < 0) throw std::runtime_error("xvid: initialisation failed");
}

}  // namespace

std::size_t I420FrameSize(int width, int height) {
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

int MacroblockCount(int width, int height) { return ((width + 15) / 16) * ((height + 15) / 16); }

std::vector<uint8_t> EncodeIntraPicture(const IntraPictureSettings& s, std::span<const uint8_t> i420) {
  if (i420.size() < I420FrameSize(s.width, s.height)) throw std::runtime_error("the frame is shorter than width × height");
  InitialiseXvid();

  xvid_plugin_lumimasking_t masking{};
  masking.version = XVID_VERSION;
  masking.method = 0;  // luminance masking, not variance masking
  QuantizerMix mix;
  mix.share = s.raised_share;
  mix.luminance_masking = s.luminance_masking;
  // A mix runs the masking itself, for both of its fields.
  const bool mixed = s.raised_share > 0;
  xvid_enc_plugin_t plugins[1] = {mixed ? xvid_enc_plugin_t{QuantizerMixPlugin, &mix}
                                        : xvid_enc_plugin_t{ClampedLumiMasking, &masking}};

  xvid_enc_create_t create{};
  create.version = XVID_VERSION;
  create.profile = kProfileAdvancedSimpleL5;
  create.width = s.width;
  create.height = s.height;
  create.num_plugins = s.luminance_masking || mixed ? 1 : 0;
  create.plugins = plugins;
  create.max_bframes = 0;
  create.fincr = s.time_increment;
  create.fbase = s.time_resolution;
  create.max_key_interval = 1;
  for (int i = 0; i < 3; ++i) {
    create.min_quant[i] = 1;
    create.max_quant[i] = 31;
  }
  const int created = xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr);
  if (created < 0) throw std::runtime_error("xvid: the encoder refused the settings (error " + std::to_string(created) + ")");

  // Ample for one intra picture at quantizer 1 with all headers. Not zero
  // filled: the encoder writes the bytes it returns the length of, and only
  // those are kept, so the pages it never reaches are never touched.
  const std::size_t capacity = I420FrameSize(s.width, s.height) * 4 + 4096;
  const auto out = std::make_unique_for_overwrite<uint8_t[]>(capacity);
  const int chroma_width = (s.width + 1) / 2;
  uint8_t* const y = const_cast<uint8_t*>(i420.data());
  uint8_t* const u = y + static_cast<std::size_t>(s.width) * s.height;
  uint8_t* const v = u + static_cast<std::size_t>(chroma_width) * ((s.height + 1) / 2);

  xvid_enc_frame_t frame{};
  frame.version = XVID_VERSION;
  frame.vol_flags = 0;  // H.263 quantization: no MPEG matrices
  // The high-quality AC prediction chooses each block's prediction by the
  // bits it saves: 0.5-1% shorter at the same quantizer and picture (measured
  // on five photos at 720x576). Trellis quantization and RD mode decisions
  // change nothing in an intra picture here; the chroma pre-filter alters
  // the picture.
  frame.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_HQACPRED;
  frame.type = XVID_TYPE_IVOP;
  frame.quant = s.quantizer;
  frame.input.csp = XVID_CSP_PLANAR;
  frame.input.plane[0] = y;
  frame.input.plane[1] = u;
  frame.input.plane[2] = v;
  frame.input.stride[0] = s.width;
  frame.input.stride[1] = chroma_width;
  frame.input.stride[2] = chroma_width;
  frame.bitstream = out.get();
  frame.length = static_cast<int>(capacity);
  xvid_enc_stats_t stats{};
  stats.version = XVID_VERSION;
  const int length = xvid_encore(create.handle, XVID_ENC_ENCODE, &frame, &stats);
  xvid_encore(create.handle, XVID_ENC_DESTROY, nullptr, nullptr);
  if (length <= 0) throw std::runtime_error("xvid: the picture was not encoded (result " + std::to_string(length) + ")");
  return std::vector<uint8_t>(out.get(), out.get() + length);
}

}  // namespace tools
