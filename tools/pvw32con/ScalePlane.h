#pragma once

#include <cstdint>

struct SwsContext;

namespace tools {

// One 8-bit plane of `width` x `height` samples, `stride` bytes a row.
struct PlaneView {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Scales `from` into the `width` x `height` samples at `to` (`to_stride`
// bytes a row) with a three-lobe Lanczos filter, the same kernel both ways.
// Each colour component is scaled as a plane of its own: scaled as RGB, the
// scaler would pass the samples through its internal YUV and round them twice.
class PlaneScaler {
 public:
  PlaneScaler(int from_width, int from_height, int width, int height);
  ~PlaneScaler();
  PlaneScaler(const PlaneScaler&) = delete;
  PlaneScaler& operator=(const PlaneScaler&) = delete;

  void Scale(const PlaneView& from, uint8_t* to, int to_stride);

 private:
  SwsContext* context_;
  int from_height_;
};

}  // namespace tools
