#pragma once

#include <cstdint>
#include <string>

#include "pvw32con/PictureFile.h"

namespace tools {

// The largest source picture, in each direction: the size Mirvane accepts
// for a JPEG, kept by the converter as well.
inline constexpr int kMaxSourceSide = 16384;

// The largest picture the converter works on: a JPEG larger than this is
// decoded at 1/2 or 1/4 of its size (the decoder's own scaling, in the
// compressed domain), which still leaves more than 2048 pixels on its longer
// side, more than any firmware picture has. A picture of this many pixels
// takes 10 bytes a pixel in the image library's cache (16-bit samples and a
// palette index), and two are held at once while a picture is turned.
inline constexpr int kMaxWorkSide = 4096;
inline constexpr uint64_t kMaxWorkPixels = uint64_t{kMaxWorkSide} * kMaxWorkSide;
inline constexpr uint64_t kWorkBytes = 2 * kMaxWorkPixels * 10;

// The largest input files read: a JPEG of the largest size at the highest
// quality stays well below the first; a BMP of kMaxWorkPixels takes at most
// 4 bytes a pixel and a palette.
inline constexpr uint64_t kMaxJpegFileBytes = uint64_t{512} << 20;
inline constexpr uint64_t kMaxBmpFileBytes = kMaxWorkPixels * 4 + (uint64_t{1} << 20);

// The factor 1, 2 or 4 by which the JPEG decoder shrinks a picture of `size`
// (at most kMaxSourceSide each way) so that it fits kMaxWorkSide.
int JpegDecodeFactor(PictureSize size);

// The same, or larger (up to 8) where the picture will be scaled down to
// `scaled_to` (given in the picture's own orientation) anyway: the largest
// factor that leaves at least twice that size in each direction.
int JpegDecodeFactor(PictureSize size, PictureSize scaled_to);

// The image library's limits for one run: one thread; memory, mapped memory
// and disk of kWorkBytes each (a system policy may set lower ones); and its
// temporary files, the pixel cache of a picture that does not fit in memory
// among them, in `work_folder`.
void LimitResources(const std::string& work_folder);

// Whether a picture of `size` fits the limits in force: its pixels within
// kMaxWorkPixels and each side within the library's width and height limits.
bool FitsWorkLimits(PictureSize size);

// "the converter's memory and work-file limits hold at most ...": why
// FitsWorkLimits refused a picture.
std::string WorkLimitsText();

// "the converter may use (... MiB of memory, ...)": the limits in force, for
// a picture the image library could not hold within them.
std::string OwnLimitsText();

}  // namespace tools
