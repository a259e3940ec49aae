#pragma once

#include <cstdint>
#include <vector>

#include "export/TgaPreview.h"

namespace mirvane {

// The preview as a PNG file's bytes (RGB, 8 bits a component) at its display
// size: the stored pixels resampled to display_width x display_height (the
// TV's shape), or as stored when no display size is set. Empty when the
// picture's pixels do not fill its stored size.
std::vector<uint8_t> PreviewPng(const PreviewPicture& picture);

}  // namespace mirvane
