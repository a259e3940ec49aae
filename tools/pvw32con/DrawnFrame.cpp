#include "pvw32con/DrawnFrame.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pvw32con/ScalePlane.h"

namespace tools {

VisiblePart VisiblePartOf(int picture_width, int picture_height, int frame_width, int frame_height,
                          const DrawnArea& area) {
  VisiblePart v;
  v.left = std::max(area.x, 0);
  v.top = std::max(area.y, 0);
  const int right = std::min(area.x + area.width, frame_width), bottom = std::min(area.y + area.height, frame_height);
  if (right <= v.left || bottom <= v.top) return VisiblePart{};
  v.drawn_width = right - v.left;
  v.drawn_height = bottom - v.top;
  // The visible part in the picture's own pixels: its first column and row
  // rounded, at least one pixel and never past the picture's end.
  const double sx = static_cast<double>(picture_width) / area.width;
  const double sy = static_cast<double>(picture_height) / area.height;
  const long crop_x = std::min(std::lround((v.left - area.x) * sx), long{picture_width} - 1);
  const long crop_y = std::min(std::lround((v.top - area.y) * sy), long{picture_height} - 1);
  v.crop_x = static_cast<int>(crop_x);
  v.crop_y = static_cast<int>(crop_y);
  v.crop_width = static_cast<int>(std::clamp(std::lround(v.drawn_width * sx), 1L, picture_width - crop_x));
  v.crop_height = static_cast<int>(std::clamp(std::lround(v.drawn_height * sy), 1L, picture_height - crop_y));
  return v;
}

PreciseRgb DrawOnBlack(const RgbPlanes& picture, int width, int height, const DrawnArea& area) {
  PreciseRgb frame;
  frame.width = width;
  frame.height = height;
  const std::size_t fw = static_cast<std::size_t>(width), pixels = fw * static_cast<std::size_t>(height);
  for (auto* plane : {&frame.r, &frame.g, &frame.b}) plane->assign(pixels, 0);  // black where the picture does not land
  const VisiblePart v = VisiblePartOf(picture.width, picture.height, width, height, area);
  if (v.drawn_width == 0) return frame;
  const auto dw = static_cast<std::size_t>(v.drawn_width), dh = static_cast<std::size_t>(v.drawn_height);
  const auto pw = static_cast<std::size_t>(picture.width);
  const std::size_t crop_at = static_cast<std::size_t>(v.crop_y) * pw + static_cast<std::size_t>(v.crop_x);
  const std::size_t frame_at = static_cast<std::size_t>(v.top) * fw + static_cast<std::size_t>(v.left);
  const bool same_size = v.crop_width == v.drawn_width && v.crop_height == v.drawn_height;
  // Unscaled, the samples are taken as they are (the scaler would not leave
  // them in its 1/256 units then).
  std::vector<uint16_t> scaled(same_size ? 0 : dw * dh);
  std::optional<PlaneScaler> scaler;
  if (!same_size)
    scaler.emplace(v.crop_width, v.crop_height, v.drawn_width, v.drawn_height, PlaneScaler::Precision::Sixteen);
  const std::vector<uint8_t>* from[3] = {&picture.r, &picture.g, &picture.b};
  std::vector<uint16_t>* to[3] = {&frame.r, &frame.g, &frame.b};
  for (int c = 0; c < 3; ++c) {
    const uint8_t* source = from[c]->data() + crop_at;
    uint16_t* target = to[c]->data() + frame_at;
    if (same_size) {
      for (std::size_t y = 0; y < dh; ++y)
        for (std::size_t x = 0; x < dw; ++x) target[y * fw + x] = static_cast<uint16_t>(source[y * pw + x] << 8);
      continue;
    }
    scaler->Scale({source, v.crop_width, v.crop_height, picture.width}, scaled.data(), v.drawn_width * 2);
    for (std::size_t y = 0; y < dh; ++y)
      for (std::size_t x = 0; x < dw; ++x) target[y * fw + x] = std::min(scaled[y * dw + x], kPreciseWhite);
  }
  return frame;
}

std::vector<uint8_t> RoundedRgb(const PreciseRgb& frame) {
  const std::size_t pixels = frame.r.size();
  std::vector<uint8_t> rgb(pixels * 3);
  for (std::size_t k = 0; k < pixels; ++k) {
    rgb[k * 3] = static_cast<uint8_t>((frame.r[k] + 128) >> 8);
    rgb[k * 3 + 1] = static_cast<uint8_t>((frame.g[k] + 128) >> 8);
    rgb[k * 3 + 2] = static_cast<uint8_t>((frame.b[k] + 128) >> 8);
  }
  return rgb;
}

}  // namespace tools
