// libFuzzer target: the first-picture decoder of the mpeg2decode stand-in
// on arbitrary bytes, as a stream cut out of a firmware, and the TGA file
// made of what it decoded. A picture must have the size a sequence header
// allows and three bytes a pixel.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mpeg2decode/Mpeg2FirstPicture.h"
#include "common/Tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto picture = tools::DecodeFirstPicture(std::vector<uint8_t>(data, data + size));
  if (!picture) return 0;
  if (picture->width <= 0 || picture->height <= 0 || picture->width > 1920 || picture->height > 1152 ||
      picture->bgr.size() != 3u * static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height))
    __builtin_trap();
  const std::vector<uint8_t> tga = tools::EncodeTga(picture->View());
  if (tga.size() != 18 + picture->bgr.size()) __builtin_trap();
  return 0;
}
