/*
 * Chooses how far a JPEG is shrunk while it is decoded, tests pictures against the work limits and
 * words the messages about those limits. The request-aware JpegDecodeFactor starts from the factor
 * the plain one finds for the size alone.
 */
#include "pvw32con/ConverterLimits.h"

#include <algorithm>

namespace tools {

int JpegDecodeFactor(PictureSize size) {
  const int longer = std::max(size.width, size.height);
  // A side of 16384 goes through 1 and 2 to 4, where it is 4096. The division rounds up: 4097 at
  // factor 2 counts as 2049.
  int factor = 1;
  while (factor < 4 && (longer + factor - 1) / factor > kMaxWorkSide) factor *= 2;
  return factor;
}

int JpegDecodeFactor(PictureSize size, const ConvertRequest& request, DecodeReduction reduction) {
  int factor = JpegDecodeFactor(size);
  if (!request.scaled_to || size.width <= 0 || size.height <= 0) return factor;
  const bool quarter = request.rotate_clockwise == 90 || request.rotate_clockwise == 270;
  const PictureSize wanted = quarter ? PictureSize{request.scaled_to->height, request.scaled_to->width}
                                     : *request.scaled_to;
  // The decoder rounds its scaled size up.
  const auto keeps_side = [&](int side, int wanted_side, int f) {
    if (reduction.whole_pixels_only && side % f != 0) return false;
    return int64_t{(side + f - 1) / f} * 100 >= int64_t{wanted_side} * reduction.margin_percent;
  };
  // With kOwnReduction, 4032x3024 for 720x576 passes at 2, as 2016x1512 covers 1440x1152. The loop
  // only raises the factor, so a 4 needed for the work limit stays.
  const auto keeps = [&](int f) {
    return keeps_side(size.width, wanted.width, f) && keeps_side(size.height, wanted.height, f);
  };
  while (factor < reduction.largest_factor && keeps(factor * 2)) factor *= 2;
  return factor;
}

// The sides are known to be positive before the unsigned casts. 16384x1024 just fits, being
// exactly kMaxWorkPixels.
bool FitsWorkLimits(PictureSize size) {
  return size.width > 0 && size.height > 0 &&
         static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height) <= kMaxWorkPixels &&
         size.width <= kMaxSourceSide && size.height <= kMaxSourceSide;
}

std::string WorkLimitsText() {
  return "the converter's memory and work-file limits hold at most " + std::to_string(kMaxWorkPixels) +
         " pixels (" + std::to_string(kMaxWorkSide) + "x" + std::to_string(kMaxWorkSide) + ") and at most " +
         std::to_string(kMaxSourceSide) + " in each direction";
}

std::string OwnLimitsText() {
  const auto mib = [](uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; };
  return "the converter may use (" + mib(kWorkBytes) + " of memory, " + mib(kWorkBytes) + " of work files)";
}

}  // namespace tools
