#include "xvid_encraw/FrameRate.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace tools {

TimeBase TimeBaseOf(double fps) {
  if (!(fps >= 1.0 && fps <= 120.0)) throw std::invalid_argument("frame rate " + std::to_string(fps) + " is not within 1..120");
  const double whole = std::round(fps);
  if (std::fabs(fps - whole) < 1e-6) return {1, static_cast<int>(whole)};
  // The NTSC rates are printed rounded (29.97 for 29.97002997...), so match
  // them to two decimals.
  const double ntsc = std::round(fps * 1.001);
  if (std::fabs(ntsc / 1.001 - fps) < 0.005) return {1001, static_cast<int>(ntsc) * 1000};
  throw std::invalid_argument("frame rate " + std::to_string(fps) + " is neither whole nor an NTSC rate");
}

}  // namespace tools
