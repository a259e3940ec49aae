#pragma once

#include <cstdint>
#include <vector>

#include "mpeg2enc/Y4mFrame.h"

namespace tools {

// The largest MPEG-2 still a main-level decoder takes: its buffer (VBV) of
// 112 x 16 kbit holds the whole picture before it is shown.
inline constexpr int64_t kLargestStill = 229376;

struct Mpeg2Still {
  int rate_num = 25;  // frame rate of the sequence header
  int rate_den = 1;
  int aspect_code = 2;   // aspect_ratio_information: 1 square samples, 2 4:3, 3 16:9, 4 2.21:1
  int64_t budget = 0;    // bytes the stream may take at most (capped at kLargestStill)
  int64_t bit_rate = 0;  // bits per second for the sequence header
};

// Encodes the frame as a one-picture MPEG-2 stream (sequence header, one
// intra picture, sequence end code) that is as long as it can be within the
// budget: the effective quantizer step (EncodeMpeg2AtStep) is searched for
// the longest output that fits. The output grows with the budget until the
// finest quantizer is reached; when even the coarsest gives more than the
// budget, that coarsest stream is returned (longer than the budget, never
// empty). Budgets of one bit per luma sample and more are coded with the
// alternative intra VLC table, unless the first one fills more of them. Throws std::runtime_error when libavcodec refuses the frame.
std::vector<uint8_t> EncodeMpeg2Still(const Mpeg2Still& still, const Y4mFrame& frame);

// The VLC table of the intra picture's coefficients: MPEG-2's first one, or
// its alternative (intra_vlc_format 1), which codes large levels shorter.
enum class IntraVlc { First, Alternate };

// One encoding at an effective quantizer step (1 to 88, clamped there):
// the non-linear quantizer scale's step at or below it, with the intra
// weighting matrix scaled up by the rest. The search's step, open for the
// tests.
std::vector<uint8_t> EncodeMpeg2AtStep(const Mpeg2Still& still, const Y4mFrame& frame, double step,
                                       IntraVlc vlc = IntraVlc::First);

}  // namespace tools
