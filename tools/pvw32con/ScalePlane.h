#pragma once

#include <cstdint>

struct SwsContext;

namespace tools {

// One plane of `width` x `height` 8- or 16-bit samples, `stride` bytes a row.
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
//
// With Samples::Sixteen both planes hold 16-bit samples, filtered at the
// scaler's 19-bit working precision.
class PlaneScaler {
 public:
  enum class Samples { Eight, Sixteen };
  PlaneScaler(int from_width, int from_height, int width, int height, Samples samples = Samples::Eight);
  ~PlaneScaler();
  PlaneScaler(const PlaneScaler&) = delete;
  PlaneScaler& operator=(const PlaneScaler&) = delete;

  // `to` holds 8- or 16-bit samples as the precision says; `to_stride` is in bytes.
  void Scale(const PlaneView& from, void* to, int to_stride);

 private:
  SwsContext* context_;
  int from_height_;
};

}  // namespace tools
