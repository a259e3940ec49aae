#include "convert/PictureShape.h"

#include <cmath>

namespace mirvane {

DisplayAspect DisplayAspectOf(int aspect_code, int32_t frame_width, int32_t frame_height) {
  switch (aspect_code) {
    case 1: return {frame_width, frame_height};
    case 3: return {16, 9};
    case 4: return {221, 100};
    default: return {4, 3};
  }
}

int32_t ShownWidth(int32_t frame_height, DisplayAspect aspect) {
  if (aspect.height <= 0) return 1;
  const auto width = static_cast<int32_t>(std::lround(static_cast<double>(frame_height) * aspect.width / aspect.height));
  return width < 1 ? 1 : width;
}

std::optional<DrawnArea> PlaceOnFrame(PictureShape shape, int32_t photo_width, int32_t photo_height,
                                      int32_t frame_width, int32_t frame_height, DisplayAspect aspect) {
  if (shape == PictureShape::Stretch) return std::nullopt;
  if (photo_width <= 0 || photo_height <= 0 || frame_width <= 0 || frame_height <= 0 || aspect.width <= 0 ||
      aspect.height <= 0)
    return std::nullopt;
  // A frame pixel is this many times as wide as high on the screen.
  const double pixel_aspect = static_cast<double>(aspect.width) * frame_height / (static_cast<double>(aspect.height) * frame_width);
  // The photo's width in frame pixels per frame pixel of its height.
  const double photo_in_pixels = static_cast<double>(photo_width) / photo_height / pixel_aspect;
  const double frame_proportion = static_cast<double>(frame_width) / frame_height;
  // Fit: the photo is relatively wider than the frame -> full width; Fill the other way round.
  const bool full_width = (photo_in_pixels > frame_proportion) == (shape == PictureShape::Fit);
  DrawnArea p;
  if (full_width) {
    p.width = frame_width;
    p.height = static_cast<int32_t>(std::lround(frame_width / photo_in_pixels));
  } else {
    p.height = frame_height;
    p.width = static_cast<int32_t>(std::lround(frame_height * photo_in_pixels));
  }
  if (p.width < 1) p.width = 1;
  if (p.height < 1) p.height = 1;
  // Centred (division truncates towards zero): an odd pixel of a bar goes
  // to the right or bottom bar, one of an overflow is cut there too.
  p.x = (frame_width - p.width) / 2;
  p.y = (frame_height - p.height) / 2;
  return p;
}

}  // namespace mirvane
