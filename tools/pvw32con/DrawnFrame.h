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

// The picture drawn into `area` of a black width x height frame, each colour
// component scaled on its own with libswscale's Lanczos (only the part that
// lands on the frame), 8-bit samples interleaved R, G, B.
std::vector<uint8_t> DrawOnBlack(const RgbPlanes& picture, int width, int height, const DrawnArea& area);

// A frame at BT.601 video levels in 16-bit samples, 1/256 of a level each
// (black 16 << 8), chroma at full resolution.
struct PreciseYuv {
  int width = 0;
  int height = 0;
  // width x height each, then the scaler's spare bytes (ScalerSlack.h)
  std::vector<uint16_t> y, cb, cr;
};

// The same drawing for the encoders: the visible part converted to video
// levels at 16 bits, then each plane scaled by the same Lanczos, so that
// its overshoot stays as the video levels' head- and footroom allow instead
// of being cut at black and white of each colour; black outside.
PreciseYuv DrawVideoOnBlack(const RgbPlanes& picture, int width, int height, const DrawnArea& area);

}  // namespace tools
