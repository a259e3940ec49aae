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
//
// With Precision::Sixteen the samples come out as 16-bit values in 1/256 of
// an 8-bit level (255 is 65280; overshoot reaches up to 65535), unrounded to
// the scaler's 19-bit working precision. The sizes must then differ in at
// least one direction: the scaler copies a plane of the same size as v * 257.
class PlaneScaler {
 public:
  enum class Precision { Eight, Sixteen };
  PlaneScaler(int from_width, int from_height, int width, int height, Precision precision = Precision::Eight);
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
