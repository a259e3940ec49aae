#pragma once

#include "common/VideoFrame.h"
#include "pvw32con/DrawnFrame.h"

namespace tools {

// The encoders' frame of the RGB frame, converted once: BT.601 video levels
// from full-range RGB, chroma filtered and halved both ways by libswscale's
// Lanczos and sited as MPEG-2 sites it (on the even columns, between the
// rows), all at 16 bits, then each sample rounded to the nearest 8-bit level.
VideoFrame VideoFrameOf(const PreciseRgb& frame);

}  // namespace tools
