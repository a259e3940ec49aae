#pragma once

#include "pvw32con/ConvertRequest.h"

namespace tools {

// Whether the request is the conversion's second pass: the first pass's BMP
// to a JPEG, without edits (those still go through the image library).
bool IsSecondPass(const ConvertRequest& request);

// The second pass, without the image library: reads the BMP (BmpPicture.h),
// draws it on the frame (DrawnFrame.h) twice, as 8-bit RGB for the baseline
// JPEG it writes and at 16-bit video levels for the encoders' 4:2:0 frame
// (VideoFrameOf.h), rounded once, which the JPEG carries
// (common/CarriedFrame.h). The refusals are those of ConvertImage. Throws
// std::runtime_error naming the file and the failure; no output is left then.
void ConvertSecondPass(const ConvertRequest& request);

}  // namespace tools
