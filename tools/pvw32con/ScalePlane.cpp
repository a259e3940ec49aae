/*
 * Wraps one libswscale context, built by the constructor for fixed sizes and one sample depth, run
 * over a whole plane by each Scale call and freed by the destructor.
 */
#include "pvw32con/ScalePlane.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <stdexcept>
#include <string>

namespace tools {

PlaneScaler::PlaneScaler(int from_width, int from_height, int width, int height, Samples samples)
    : from_height_(from_height) {
  // Grey planes are full range in and out: the samples are filtered only,
  // never mapped to other levels.
  const AVPixelFormat format = samples == Samples::Sixteen ? AV_PIX_FMT_GRAY16 : AV_PIX_FMT_GRAY8;
  context_ = sws_getContext(from_width, from_height, format, width, height, format,
                            SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr,
                            nullptr, nullptr);
  if (context_ == nullptr)
    throw std::runtime_error("cannot set up the scaling of " + std::to_string(from_width) + "x" +
                             std::to_string(from_height) + " to " + std::to_string(width) + "x" +
                             std::to_string(height));
}

PlaneScaler::~PlaneScaler() { sws_freeContext(context_); }

void PlaneScaler::Scale(const PlaneView& from, void* to, int to_stride) {
  // Grey has a single plane, so the other three of the scaler's four slots stay empty.
  const uint8_t* const src[4] = {from.data, nullptr, nullptr, nullptr};
  const int src_stride[4] = {from.stride, 0, 0, 0};
  uint8_t* const dst[4] = {static_cast<uint8_t*>(to), nullptr, nullptr, nullptr};
  const int dst_stride[4] = {to_stride, 0, 0, 0};
  // The plane goes in as one slice from row 0, with the constructor's height rather than
  // `from.height`, so the view must have the size given there. The result is the number of rows
  // put out.
  if (sws_scale(context_, src, src_stride, 0, from_height_, dst, dst_stride) <= 0)
    throw std::runtime_error("the scaling failed");
}

}  // namespace tools
