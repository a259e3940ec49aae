#include "pvw32con/VideoFrameOf.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <stdexcept>

#include "common/ScalerSlack.h"

namespace tools {
namespace {

// A 16-bit sample in 1/256 of a level, rounded to the nearest level.
uint8_t Rounded(uint16_t v) { return static_cast<uint8_t>((v + 128u) >> 8 > 255u ? 255u : (v + 128u) >> 8); }

}  // namespace

VideoFrame VideoFrameOf(const PreciseYuv& in) {
  VideoFrame frame;
  frame.width = in.width;
  frame.height = in.height;
  const int cw = (in.width + 1) / 2, ch = (in.height + 1) / 2;
  const std::size_t luma = static_cast<std::size_t>(in.width) * static_cast<std::size_t>(in.height);
  const std::size_t chroma = static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch);

  SwsContext* sws = sws_alloc_context();
  if (sws == nullptr) throw std::bad_alloc();
  std::unique_ptr<SwsContext, void (*)(SwsContext*)> owner(sws, sws_freeContext);
  av_opt_set_int(sws, "srcw", in.width, 0);
  av_opt_set_int(sws, "srch", in.height, 0);
  av_opt_set_int(sws, "src_format", AV_PIX_FMT_YUV444P16, 0);
  av_opt_set_int(sws, "dstw", in.width, 0);
  av_opt_set_int(sws, "dsth", in.height, 0);
  av_opt_set_int(sws, "dst_format", AV_PIX_FMT_YUV420P16, 0);
  av_opt_set_int(sws, "sws_flags", SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, 0);
  // MPEG-2's 4:2:0 siting: chroma on the even luma columns, between rows
  // (in 1/256 of a luma sample).
  av_opt_set_int(sws, "dst_h_chr_pos", 0, 0);
  av_opt_set_int(sws, "dst_v_chr_pos", 128, 0);
  // Video levels in and out: the chroma is filtered only.
  if (sws_init_context(sws, nullptr, nullptr) < 0) throw std::runtime_error("cannot set up the chroma halving");

  std::vector<uint16_t> y(WithScalerSlack<uint16_t>(luma)), cb(WithScalerSlack<uint16_t>(chroma)),
      cr(WithScalerSlack<uint16_t>(chroma));
  const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(in.y.data()), reinterpret_cast<const uint8_t*>(in.cb.data()),
                           reinterpret_cast<const uint8_t*>(in.cr.data()), nullptr};
  const int src_stride[4] = {in.width * 2, in.width * 2, in.width * 2, 0};
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(y.data()), reinterpret_cast<uint8_t*>(cb.data()),
                     reinterpret_cast<uint8_t*>(cr.data()), nullptr};
  const int dst_stride[4] = {in.width * 2, cw * 2, cw * 2, 0};
  if (sws_scale(sws, src, src_stride, 0, in.height, dst, dst_stride) != in.height)
    throw std::runtime_error("the chroma halving failed");
  frame.y.resize(luma);
  frame.cb.resize(chroma);
  frame.cr.resize(chroma);
  for (std::size_t k = 0; k < luma; ++k) frame.y[k] = Rounded(y[k]);
  for (std::size_t k = 0; k < chroma; ++k) {
    frame.cb[k] = Rounded(cb[k]);
    frame.cr[k] = Rounded(cr[k]);
  }
  return frame;
}

}  // namespace tools
