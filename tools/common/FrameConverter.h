#pragma once

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <new>
#include <stdexcept>

namespace tools {

using FrameConverter = std::unique_ptr<SwsContext, void (*)(SwsContext*)>;

// How a FrameConverter maps levels: full-range RGB to BT.601 video levels,
// or video levels kept as they are (the chroma only filtered).
enum class Levels { RgbToVideo, Kept };

// A libswscale context that converts a width x height picture from one
// layout to another of the same size: Lanczos filtering with accurate
// rounding, and halved chroma sited as MPEG-2 sites it (on the even luma
// columns, between rows). `what` names the step in its error.
inline FrameConverter SameSizeConverter(int width, int height, AVPixelFormat from, AVPixelFormat to, Levels levels,
                                        const char* what) {
  FrameConverter sws(sws_alloc_context(), sws_freeContext);
  if (sws == nullptr) throw std::bad_alloc();
  av_opt_set_int(sws.get(), "srcw", width, 0);
  av_opt_set_int(sws.get(), "srch", height, 0);
  av_opt_set_int(sws.get(), "src_format", from, 0);
  av_opt_set_int(sws.get(), "dstw", width, 0);
  av_opt_set_int(sws.get(), "dsth", height, 0);
  av_opt_set_int(sws.get(), "dst_format", to, 0);
  av_opt_set_int(sws.get(), "sws_flags", SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, 0);
  // In 1/256 of a luma sample; only for halved chroma (given for full
  // chroma, the scaler would move it).
  const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(to);
  if (layout != nullptr && layout->log2_chroma_w > 0) {
    av_opt_set_int(sws.get(), "dst_h_chr_pos", 0, 0);
    av_opt_set_int(sws.get(), "dst_v_chr_pos", 128, 0);
  }
  if (sws_init_context(sws.get(), nullptr, nullptr) < 0) throw std::runtime_error(std::string("cannot set up the ") + what);
  if (levels == Levels::RgbToVideo) {
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(sws.get(), bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
  }
  return sws;
}

}  // namespace tools
