/*
 * Draws a picture into an area of a black frame, either as interleaved 8-bit RGB or as 16-bit
 * video-level planes. Both ways first ask VisiblePartOf which rectangle of the frame is covered
 * and which crop of the picture fills it, and return the plain black frame if there is none. They
 * then scale that crop plane by plane into a packed buffer and place it in the frame; the video
 * path converts the crop's colours before scaling.
 */
#include "pvw32con/DrawnFrame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "common/FrameConverter.h"
#include "common/ScalerSlack.h"
#include "pvw32con/ScalePlane.h"

namespace tools {
namespace {

// Copies `height` rows of `width` samples, `from_stride` and `to_stride` apart.
void CopyRows(const uint16_t* from, std::size_t from_stride, uint16_t* to, std::size_t to_stride, std::size_t width,
              std::size_t height) {
  for (std::size_t y = 0; y < height; ++y) std::copy_n(from + y * from_stride, width, to + y * to_stride);
}

// Counts in samples, not bytes, and widens before multiplying, so that a large y times stride does
// not overflow int.
std::size_t At(int x, int y, int stride) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x);
}

// The visible part of the picture at video levels, 16-bit samples at full
// resolution, from libswscale: full-range RGB in, BT.601 out.
PreciseYuv CropToVideo(const RgbPlanes& picture, const VisiblePart& v) {
  PreciseYuv out;
  out.width = v.crop_width;
  out.height = v.crop_height;
  const std::size_t pixels = static_cast<std::size_t>(v.crop_width) * static_cast<std::size_t>(v.crop_height);
  out.y.resize(WithScalerSlack<uint16_t>(pixels));
  out.cb.resize(WithScalerSlack<uint16_t>(pixels));
  out.cr.resize(WithScalerSlack<uint16_t>(pixels));
  const FrameConverter sws = SameSizeConverter(v.crop_width, v.crop_height, AV_PIX_FMT_GBRP, AV_PIX_FMT_YUV444P16,
                                                Levels::RgbToVideo, "colour conversion");
  const std::size_t at = At(v.crop_x, v.crop_y, picture.width);
  // The planes go in the order green, blue, red that AV_PIX_FMT_GBRP lays down. Each pointer
  // starts at the crop's first pixel while the stride stays the whole picture's width, so the crop
  // is read in place without a copy.
  const uint8_t* src[4] = {picture.g.data() + at, picture.b.data() + at, picture.r.data() + at, nullptr};
  const int src_stride[4] = {picture.width, picture.width, picture.width, 0};
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out.y.data()), reinterpret_cast<uint8_t*>(out.cb.data()),
                     reinterpret_cast<uint8_t*>(out.cr.data()), nullptr};
  // libswscale counts strides in bytes, and a 16-bit sample takes two.
  const int dst_stride[4] = {v.crop_width * 2, v.crop_width * 2, v.crop_width * 2, 0};
  if (sws_scale(sws.get(), src, src_stride, 0, v.crop_height, dst, dst_stride) != v.crop_height)
    throw std::runtime_error("the colour conversion failed");
  return out;
}

}  // namespace

VisiblePart VisiblePartOf(int picture_width, int picture_height, int frame_width, int frame_height,
                          const DrawnArea& area) {
  VisiblePart v;
  v.left = std::max(area.x, 0);
  v.top = std::max(area.y, 0);
  const int right = std::min(area.x + area.width, frame_width), bottom = std::min(area.y + area.height, frame_height);
  // An area of zero width or height ends here as well, which keeps the divisions by area.width and
  // area.height below from meeting a zero.
  if (right <= v.left || bottom <= v.top) return VisiblePart{};
  v.drawn_width = right - v.left;
  v.drawn_height = bottom - v.top;
  // The visible part in the picture's own pixels: its first column and row
  // rounded, at least one pixel and never past the picture's end.
  const double sx = static_cast<double>(picture_width) / area.width;
  const double sy = static_cast<double>(picture_height) / area.height;
  // A 1600x1152 picture drawn at x -40 as 800x576 on a 720x576 frame has sx = 2: the 40 hidden
  // columns give crop_x 80, and the 720 drawn ones a crop_width of 1440. When enlarging, rounding
  // can reach the picture's end: 10 columns drawn 1000 wide from x -990 give 9.9, rounded to 10
  // and held at 9.
  const long crop_x = std::min(std::lround((v.left - area.x) * sx), long{picture_width} - 1);
  const long crop_y = std::min(std::lround((v.top - area.y) * sy), long{picture_height} - 1);
  v.crop_x = static_cast<int>(crop_x);
  v.crop_y = static_cast<int>(crop_y);
  // crop_x is at most picture_width - 1, so the upper bound is at least 1 and the clamp's bounds
  // stay in order. In the enlarging case, 10 drawn columns times 0.01 round to 0 and are raised to
  // 1.
  v.crop_width = static_cast<int>(std::clamp(std::lround(v.drawn_width * sx), 1L, picture_width - crop_x));
  v.crop_height = static_cast<int>(std::clamp(std::lround(v.drawn_height * sy), 1L, picture_height - crop_y));
  return v;
}

std::vector<uint8_t> DrawOnBlack(const RgbPlanes& picture, int width, int height, const DrawnArea& area) {
  std::vector<uint8_t> frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
  const VisiblePart v = VisiblePartOf(picture.width, picture.height, width, height, area);
  if (v.drawn_width == 0) return frame;
  const auto dw = static_cast<std::size_t>(v.drawn_width), dh = static_cast<std::size_t>(v.drawn_height);
  std::vector<uint8_t> scaled(WithScalerSlack<uint8_t>(dw * dh));
  // The three planes share one geometry, so one scaler and one buffer serve them in turn.
  PlaneScaler scaler(v.crop_width, v.crop_height, v.drawn_width, v.drawn_height);
  const std::vector<uint8_t>* planes[3] = {&picture.r, &picture.g, &picture.b};
  for (std::size_t c = 0; c < 3; ++c) {
    scaler.Scale({planes[c]->data() + At(v.crop_x, v.crop_y, picture.width), v.crop_width, v.crop_height,
                  picture.width},
                 scaled.data(), v.drawn_width);
    // Starts at component c of the area's first pixel; the steps of 3 below then leave the other
    // two components alone.
    uint8_t* to = frame.data() + At(v.left, v.top, width) * 3 + c;
    for (std::size_t y = 0; y < dh; ++y)
      for (std::size_t x = 0; x < dw; ++x) to[(y * static_cast<std::size_t>(width) + x) * 3] = scaled[y * dw + x];
  }
  return frame;
}

PreciseYuv DrawVideoOnBlack(const RgbPlanes& picture, int width, int height, const DrawnArea& area) {
  PreciseYuv frame;
  frame.width = width;
  frame.height = height;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Black at video levels is not zero: luma is 4096 and neutral chroma 32768. The fill covers the
  // spare samples too, so the vectors' size() is not a pixel count.
  frame.y.assign(WithScalerSlack<uint16_t>(pixels), 16 << 8);
  frame.cb.assign(WithScalerSlack<uint16_t>(pixels), 128 << 8);
  frame.cr.assign(WithScalerSlack<uint16_t>(pixels), 128 << 8);
  const VisiblePart v = VisiblePartOf(picture.width, picture.height, width, height, area);
  if (v.drawn_width == 0) return frame;
  const PreciseYuv crop = CropToVideo(picture, v);
  const auto dw = static_cast<std::size_t>(v.drawn_width), dh = static_cast<std::size_t>(v.drawn_height);
  // When the crop already has the drawn size, its samples are copied without resampling and no
  // scaler is built.
  const bool same_size = v.crop_width == v.drawn_width && v.crop_height == v.drawn_height;
  std::optional<PlaneScaler> scaler;
  std::vector<uint16_t> scaled;
  if (!same_size) {
    scaler.emplace(v.crop_width, v.crop_height, v.drawn_width, v.drawn_height, PlaneScaler::Samples::Sixteen);
    scaled.resize(WithScalerSlack<uint16_t>(dw * dh));
  }
  const std::vector<uint16_t>* from[3] = {&crop.y, &crop.cb, &crop.cr};
  std::vector<uint16_t>* to[3] = {&frame.y, &frame.cb, &frame.cr};
  for (int c = 0; c < 3; ++c) {
    uint16_t* target = to[c]->data() + At(v.left, v.top, width);
    if (same_size) {
      // The crop's rows are dw apart here only because its width equals the drawn width.
      CopyRows(from[c]->data(), dw, target, static_cast<std::size_t>(width), dw, dh);
      continue;
    }
    // The scaler takes byte pointers and byte strides for 16-bit samples too, hence the casts and
    // the doubled widths; CopyRows below counts in samples again.
    scaler->Scale({reinterpret_cast<const uint8_t*>(from[c]->data()), v.crop_width, v.crop_height,
                   v.crop_width * 2},
                  scaled.data(), v.drawn_width * 2);
    CopyRows(scaled.data(), dw, target, static_cast<std::size_t>(width), dw, dh);
  }
  return frame;
}

}  // namespace tools
