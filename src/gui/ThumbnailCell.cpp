#include "gui/ThumbnailCell.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace mirvane::qt {
namespace {

constexpr int kGap = 6;

}  // namespace

int ThumbnailHeight(const QFont& font) { return QFontMetrics(font).height() * 5 / 2; }

int ThumbnailRoom(const QFont& font) { return (ThumbnailHeight(font) * 16 + 8) / 9 + 2 * kGap; }

void ThumbnailCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const int room = ThumbnailRoom(option.font);
  // Background, selection and focus over the whole cell, as the grid's
  // other cells have them.
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  cell.text.clear();
  const QWidget* view = cell.widget;
  QStyle* style = view ? view->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);

  const QPixmap thumbnail = index.data(kThumbnailRole).value<QPixmap>();
  if (!thumbnail.isNull()) {
    const QSize size = thumbnail.deviceIndependentSize().toSize();
    const QRect at(option.rect.left() + kGap, option.rect.top() + (option.rect.height() - size.height()) / 2,
                   size.width(), size.height());
    painter->save();
    painter->setClipRect(option.rect);
    painter->drawPixmap(at, thumbnail);
    painter->restore();
  }
  QStyleOptionViewItem text = option;
  text.rect.setLeft(option.rect.left() + std::min(room, option.rect.width()));
  text.state &= ~QStyle::State_HasFocus;  // drawn once, around the whole cell
  GridCellDelegate::paint(painter, text, index);
}

}  // namespace mirvane::qt
