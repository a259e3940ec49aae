#include "mpeg4decode/Mpeg4FirstPicture.h"

#include <xvid.h>

#include <cstddef>

namespace tools {
namespace {

// xvid's bit reader fetches whole 32-bit words and may look a few bytes past
// the end of the data; the copy it reads ends in this many zero bytes.
constexpr std::size_t kReadPadding = 64;

class XvidDecoder {
 public:
  XvidDecoder() {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    // xvid's plain C routines, not the processor's vector ones: the picture
    // comes out the same on every machine, and the assembly colour
    // conversion reads uninitialised bytes at the frame's edges. One picture
    // takes milliseconds either way.
    init.cpu_flags = XVID_CPU_FORCE;
    if (xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr) < 0) return;
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    create.num_threads = 1;
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) == 0) handle_ = create.handle;
  }
  ~XvidDecoder() {
    if (handle_ != nullptr) xvid_decore(handle_, XVID_DEC_DESTROY, nullptr, nullptr);
  }
  XvidDecoder(const XvidDecoder&) = delete;
  XvidDecoder& operator=(const XvidDecoder&) = delete;

  bool ok() const { return handle_ != nullptr; }

  // Decodes from `data` (`length` < 0 flushes a held picture). The bytes
  // consumed, or a negative xvid error.
  int Decode(uint8_t* data, int length, DecodedPicture* into, xvid_dec_stats_t& stats) {
    xvid_dec_frame_t frame{};
    frame.version = XVID_VERSION;
    // A picture is handed out as soon as it is decoded, not held back in
    // case a bidirectional plane follows.
    frame.general = XVID_LOWDELAY;
    frame.bitstream = data;
    frame.length = length;
    if (into != nullptr) {
      frame.output.csp = XVID_CSP_BGR;
      frame.output.plane[0] = into->bgr.data();
      frame.output.stride[0] = into->width * 3;
    } else {
      frame.output.csp = XVID_CSP_NULL;
    }
    stats = {};
    stats.version = XVID_VERSION;
    return xvid_decore(handle_, XVID_DEC_DECODE, &frame, &stats);
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace

std::optional<DecodedPicture> DecodeFirstMpeg4Picture(const std::vector<uint8_t>& stream) {
  XvidDecoder decoder;
  if (!decoder.ok() || stream.empty()) return std::nullopt;
  std::vector<uint8_t> data(stream);
  data.resize(stream.size() + kReadPadding, 0);

  // Until the layer header has given the size, planes are decoded into
  // nothing; the picture's buffer exists from then on.
  std::optional<DecodedPicture> picture;
  std::size_t at = 0;
  while (at < stream.size()) {
    xvid_dec_stats_t stats;
    const int used = decoder.Decode(data.data() + at, static_cast<int>(stream.size() - at),
                                    picture ? &*picture : nullptr, stats);
    if (used < 0) return std::nullopt;
    if (stats.type == XVID_TYPE_VOL) {
      const int width = stats.data.vol.width, height = stats.data.vol.height;
      if (width <= 0 || height <= 0 || width > kMaxMpeg4Side || height > kMaxMpeg4Side) return std::nullopt;
      // A second layer header in front of the first plane starts the picture anew.
      picture = DecodedPicture{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    } else if (stats.type > 0) {
      // A plane came out: ours when the layer was known, else one decoded
      // without a size, which no picture can be made of.
      return picture;
    }
    if (used == 0) break;  // the decoder takes nothing more: no plane follows
    at += static_cast<std::size_t>(used);
  }
  return std::nullopt;
}

}  // namespace tools
