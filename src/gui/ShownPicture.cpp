#include "gui/ShownPicture.h"

namespace mirvane::qt {

QImage ShownPicture(const PreviewPicture& picture) {
  const size_t row_bytes = static_cast<size_t>(std::max(picture.width, 0)) * 3;
  if (picture.width <= 0 || picture.height <= 0 || picture.bgr.size() != row_bytes * static_cast<size_t>(picture.height))
    return {};
  const QImage stored(picture.bgr.data(), picture.width, picture.height, static_cast<qsizetype>(row_bytes),
                      QImage::Format_BGR888);
  const int width = picture.display_width > 0 ? picture.display_width : picture.width;
  const int height = picture.display_height > 0 ? picture.display_height : picture.height;
  // scaled() and copy() both leave the picture's own bytes behind.
  if (width == picture.width && height == picture.height) return stored.convertToFormat(QImage::Format_RGB32);
  return stored.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

}  // namespace mirvane::qt
