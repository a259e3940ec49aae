/*
 * Reduces a 16-bit frame with full-size chroma to an 8-bit one with halved chroma in two stages.
 * One libswscale call fills three temporary 16-bit planes, then the loops at the end round each
 * sample into the returned frame. Rounding comes last so that the chroma filter works on full
 * precision.
 */
#include "pvw32con/VideoFrameOf.h"

#include <memory>
#include <stdexcept>

#include "common/FrameConverter.h"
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
  // Odd sizes round up, so the last column and row keep a chroma sample: a width of 5 gives 3.
  const int cw = (in.width + 1) / 2, ch = (in.height + 1) / 2;
  const std::size_t luma = static_cast<std::size_t>(in.width) * static_cast<std::size_t>(in.height);
  const std::size_t chroma = static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch);

  // Video levels in and out: the chroma is filtered only.
  const FrameConverter sws = SameSizeConverter(in.width, in.height, AV_PIX_FMT_YUV444P16, AV_PIX_FMT_YUV420P16,
                                                Levels::Kept, "chroma halving");

  std::vector<uint16_t> y(WithScalerSlack<uint16_t>(luma)), cb(WithScalerSlack<uint16_t>(chroma)),
      cr(WithScalerSlack<uint16_t>(chroma));
  const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(in.y.data()), reinterpret_cast<const uint8_t*>(in.cb.data()),
                           reinterpret_cast<const uint8_t*>(in.cr.data()), nullptr};
  // Strides count bytes and a sample takes two: 1440 for a 720-wide row.
  const int src_stride[4] = {in.width * 2, in.width * 2, in.width * 2, 0};
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(y.data()), reinterpret_cast<uint8_t*>(cb.data()),
                     reinterpret_cast<uint8_t*>(cr.data()), nullptr};
  const int dst_stride[4] = {in.width * 2, cw * 2, cw * 2, 0};
  // The result counts output rows in luma terms, so a complete conversion gives in.height although
  // the chroma planes have only ch rows.
  if (sws_scale(sws.get(), src, src_stride, 0, in.height, dst, dst_stride) != in.height)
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
