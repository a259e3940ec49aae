#pragma once

#include <cstdint>
#include <vector>

#include "pvw32con/BmpPicture.h"
#include "pvw32con/ConvertRequest.h"

namespace tools {

// Where a picture of picture_width x picture_height lands when drawn into
// `area` of a frame of frame_width x frame_height: the frame's rectangle it
// covers and the part of the picture, in its own pixels, that is scaled
// into it. Empty (drawn_width 0) when the area misses the frame.
struct VisiblePart {
  int left = 0, top = 0, drawn_width = 0, drawn_height = 0;
  int crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;
};

VisiblePart VisiblePartOf(int picture_width, int picture_height, int frame_width, int frame_height,
                          const DrawnArea& area);

// A frame of RGB samples in 1/256 of an 8-bit level (0..65280), as the
// Lanczos scaling leaves them before any rounding to 8 bits.
struct PreciseRgb {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> r, g, b;  // width x height each
};

inline constexpr uint16_t kPreciseWhite = 255 << 8;

// The picture drawn into `area` of a black width x height frame, each colour
// component scaled on its own with libswscale's Lanczos (only the part that
// lands on the frame), its overshoot cut at black and white as 8-bit
// samples would have it.
PreciseRgb DrawOnBlack(const RgbPlanes& picture, int width, int height, const DrawnArea& area);

// The frame rounded to 8-bit samples, interleaved R, G, B.
std::vector<uint8_t> RoundedRgb(const PreciseRgb& frame);

}  // namespace tools
