#pragma once

#include "common/VideoFrame.h"
#include "pvw32con/DrawnFrame.h"

namespace tools {

// The encoders' 4:2:0 frame of the 16-bit frame: chroma filtered and halved
// both ways by libswscale's Lanczos at 16 bits and sited as MPEG-2 sites it
// (on the even columns, between the rows), the conversion jpeg2yuv makes of
// a decoded JPEG; then each sample rounded once, to the nearest 8-bit level.
VideoFrame VideoFrameOf(const PreciseYuv& frame);

}  // namespace tools
