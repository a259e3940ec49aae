#pragma once

#include <cstdint>
#include <string>

#include "pvw32con/ConvertRequest.h"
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

// How far the first pass may shrink a JPEG that will be scaled down to
// request.scaled_to anyway, by the decoder's own scales (1/2, 1/4, 1/8):
// the reduced picture keeps at least `margin_percent` of that size in each
// direction, the factor is at most `largest_factor`, and with
// `whole_pixels_only` it divides both sides (else the decoder's last row and
// column stand for part of a pixel and the later scaling moves the far edges
// by up to half an output pixel).
struct DecodeReduction {
  int margin_percent = 200;
  int largest_factor = 8;
  bool whole_pixels_only = false;
};

// The image library's path keeps the rule it always had (its results stay
// the same).
inline constexpr DecodeReduction kImageLibraryReduction{200, 8, false};

// The own path (FirstPass.h), chosen by measurement against the frame of a
// full decode: the half scale costs 0.1-0.4 dB in tight rooms, whatever the
// margin, the quarter scale 0.6-2 dB even at 2.6 times the size; a side
// that does not halve evenly costs 1-2 dB more. Twice the size keeps a
// 2560x1600 photo for a 720x576 picture whole and halves a 4032x3024 one.
inline constexpr DecodeReduction kOwnReduction{200, 2, true};

// The factor 1, 2, 4 or 8 by which the first pass decodes a JPEG of `size`
// smaller for `request`: JpegDecodeFactor(size), or larger where the picture
// will be scaled down to request.scaled_to (given after the edits: a quarter
// turn exchanges its sides) as far as `reduction` allows.
int JpegDecodeFactor(PictureSize size, const ConvertRequest& request, DecodeReduction reduction);

// Whether a picture of `size` fits the work limits: its pixels within
// kMaxWorkPixels and each side within kMaxSourceSide (the image library's
// width and height limits, ImageLibrary.h).
bool FitsWorkLimits(PictureSize size);

// "the converter's memory and work-file limits hold at most ...": why
// FitsWorkLimits refused a picture.
std::string WorkLimitsText();

// "the converter may use (... MiB of memory, ...)": the limits the image
// library is told (ImageLibrary.h; a system policy may set lower ones), for
// a picture it could not hold within them.
std::string OwnLimitsText();

}  // namespace tools
