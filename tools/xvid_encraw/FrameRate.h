#pragma once

namespace tools {

// A frame rate as the video object layer's time base: a frame lasts
// increment / resolution seconds.
struct TimeBase {
  int increment = 1;
  int resolution = 25;
};

// Whole rates (25) give 1/rate; the NTSC family (29.97 = 30000/1001, 23.976,
// 59.94) gives 1001/(rate × 1001). Throws std::invalid_argument for other
// rates and for rates outside 1..120.
TimeBase TimeBaseOf(double frames_per_second);

}  // namespace tools
