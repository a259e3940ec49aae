#pragma once

#include <QImage>

#include "export/TgaPreview.h"

namespace mirvane::qt {

// The decoded picture as a TV shows it: the stored pixels stretched to
// display_width x display_height (as stored when no display size is set).
// A null image when the pixels do not fill the stored size.
QImage ShownPicture(const PreviewPicture& picture);

}  // namespace mirvane::qt
