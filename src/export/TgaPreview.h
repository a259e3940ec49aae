#pragma once

#include <optional>
#include <string>

#include "app/WindowOps.h"

namespace mirvane {

// The preview of a decoded picture: the TGA file at `path` (any depth and
// orientation the reader supports; the alpha of a 32-bit file is dropped) as
// top-down BGR rows, the caption "BackGround #n  WxH" and the outer size
// W x (H + 24). Nothing when the file is missing, cannot be read as a TGA
// picture, or is shorter than the pixels its header declares (checked before
// anything of the declared size is allocated).
std::optional<PreviewPicture> LoadTgaPreview(const std::string& path, int picture_number);

}  // namespace mirvane
