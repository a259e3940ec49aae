// libFuzzer target: jpeg2yuv's reader of the frame a JPEG carries
// (common/CarriedFrame.h). Any bytes: a frame it returns has the planes of
// its size and is carried again unchanged in the bytes it came in, once
// they hold no frame of their own (the frame's segments made unreadable).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "common/CarriedFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::optional<tools::VideoFrame> frame = tools::CarriedFrame(bytes);
  if (!frame) return 0;
  const auto w = static_cast<size_t>(frame->width), h = static_cast<size_t>(frame->height);
  const size_t chroma = ((w + 1) / 2) * ((h + 1) / 2);
  if (w == 0 || h == 0 || frame->y.size() != w * h || frame->cb.size() != chroma || frame->cr.size() != chroma)
    __builtin_trap();
  // Every "Mirvane frame" identifier renamed: the old segments are then
  // another program's APP9 segments, left in the JPEG.
  std::vector<uint8_t> plain(bytes.begin(), bytes.end());
  static constexpr char kIdentifier[] = "Mirvane frame";
  for (size_t at = 0; at + sizeof kIdentifier <= plain.size(); ++at)
    if (std::memcmp(&plain[at], kIdentifier, sizeof kIdentifier) == 0) plain[at] = 'X';
  const std::optional<tools::VideoFrame> again = tools::CarriedFrame(tools::WithCarriedFrame(plain, *frame));
  if (!again || again->y != frame->y || again->cb != frame->cb || again->cr != frame->cr) __builtin_trap();
  return 0;
}
