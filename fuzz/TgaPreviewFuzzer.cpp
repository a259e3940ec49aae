// libFuzzer target: the preview's TGA reader on arbitrary bytes, as the file
// the decoder left. A picture it gives must have the size its header
// declares and three bytes a pixel. Run with a low -malloc_limit_mb: the
// reader must refuse a declared size the file cannot hold before anything
// of that size is allocated.

#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "export/TgaHeader.h"
#include "export/TgaPreview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mirvane::fuzz::FuzzFile file("picture.tga");
  const auto picture = mirvane::LoadTgaPreview(file.Write(data, size), 3);
  if (!picture) return 0;
  const auto header = mirvane::CheckTgaHeader(std::vector<uint8_t>(data, data + size));
  if (!header || picture->width != header->width || picture->height != header->height ||
      picture->bgr.size() != 3u * static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) ||
      picture->outer_height != picture->height + 24 ||
      picture->caption != "BackGround #3  " + std::to_string(picture->width) + "x" + std::to_string(picture->height))
    __builtin_trap();
  return 0;
}
