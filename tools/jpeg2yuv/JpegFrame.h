#pragma once

#include <cstdint>
#include <string>

#include "common/VideoFrame.h"

namespace tools {

// The encoders' frame of the JPEG file: the frame it carries (see
// CarriedFrame.h) where every check of it holds, else the JPEG decoded with
// libjpeg's accurate integer inverse DCT and converted with libswscale
// (Lanczos chroma filtering, accurate rounding). Throws std::runtime_error
// naming the file and what failed.
VideoFrame ReadJpegAsVideo(const std::string& path);

// The frame as a YUV4MPEG2 stream of one frame at the rate num/den.
std::string Y4mStream(const VideoFrame& frame, int rate_num, int rate_den);

}  // namespace tools
