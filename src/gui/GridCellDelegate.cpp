/*
 * Paints a cell in two passes: the style draws everything but the text, then the text is drawn
 * here at a fixed place. Clearing the text in a copy of the option is what keeps the style from
 * drawing it as well.
 */
#include "gui/GridCellDelegate.h"

#include <QApplication>
#include <QPainter>

namespace mirvane::qt {

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QString text = cell.text;
  cell.text.clear();
  // Background, selection and focus as the style draws them.
  const QWidget* view = cell.widget;
  QStyle* style = view ? view->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);

  const bool selected = cell.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  // The view paints its other cells with the same painter, so clip, font and pen must be put back.
  painter->save();
  painter->setClipRect(cell.rect);
  painter->setFont(cell.font);
  painter->setPen(cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(cell.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter->restore();
}

}  // namespace mirvane::qt
