#pragma once

#include <optional>
#include <string>

#include <cstdint>
#include <vector>

namespace mirvane {

// A decoded picture for a preview window.
struct PreviewPicture {
  std::string caption;  // "BackGround #n  WxH"
  int width = 0;
  int height = 0;
  // The size the picture is shown at: a TV shows it at its display aspect,
  // so a preview stretches the stored pixels to this (the stored size when
  // nothing else is known).
  int display_width = 0;
  int display_height = 0;
  // The window's outer size: the shown picture plus its 24-pixel title bar.
  int outer_width = 0;
  int outer_height = 0;
  // height rows of width pixels, top row first, 3 bytes per pixel in the
  // order blue, green, red, rows following each other without padding.
  std::vector<uint8_t> bgr;
};

// The preview of a decoded picture: the TGA file at `path` (any depth and
// orientation the reader supports; the alpha of a 32-bit file is dropped) as
// top-down BGR rows, the caption "BackGround #n  WxH" and the outer size
// W x (H + 24). Nothing when the file is missing, cannot be read as a TGA
// picture, declares more than kMaxTgaPixels (TgaHeader.h), or is shorter than
// the pixels its header declares (both checked before anything of the
// declared size is allocated).
std::optional<PreviewPicture> LoadTgaPreview(const std::string& path, int picture_number);

}  // namespace mirvane
