#pragma once

#include <QStyledItemDelegate>

namespace mirvane::qt {

// Draws a grid cell's text 2 pixels from its left edge, clipped, never
// elided: the narrow number column must show "1*" and not "...".
class GridCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace mirvane::qt
