#pragma once

#include <QFont>
#include <QPixmap>

#include "gui/GridCellDelegate.h"

namespace mirvane::qt {

// The grid's "Picture" column, where each row shows its picture's thumbnail
// before its text.
inline constexpr int kThumbnailColumn = 1;
// The item data role that holds a row's thumbnail (a QPixmap at the screen's
// pixel density); none while it is being decoded.
inline constexpr int kThumbnailRole = Qt::UserRole + 16;

// How high the thumbnails are at the grid's font: a few text lines, so that
// they grow with the desktop's font.
int ThumbnailHeight(const QFont& font);
// The room the thumbnail column needs before its text: the widest picture
// (16:9) and a gap.
int ThumbnailRoom(const QFont& font);

// Draws the cell as the grid's other cells are drawn, with the thumbnail
// (kThumbnailRole) at its left, centred in the row, and the text after the
// room of the widest thumbnail, so that the texts of all rows stay aligned.
class ThumbnailCellDelegate : public GridCellDelegate {
  Q_OBJECT
 public:
  using GridCellDelegate::GridCellDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace mirvane::qt
