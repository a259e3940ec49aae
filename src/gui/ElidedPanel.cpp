/*
 * Keeps the whole text in the label and shortens it only when asked for or painted, so each
 * repaint fits the present width. Painting and ShownText share TextRect, while both size hints
 * come from font, frame and indent alone.
 */
#include "gui/ElidedPanel.h"

#include <QPainter>
#include <QStyle>

namespace mirvane::qt {
namespace {

// Room for a typical firmware name at the desktop's font, and the least that
// still shows a few characters around the ellipsis.
constexpr int kHintChars = 32;
constexpr int kLeastChars = 6;

}  // namespace

ElidedPanel::ElidedPanel(QWidget* parent) : QLabel(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setIndent(4);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedPanel::SetFullText(const QString& text) {
  setText(text);
  setToolTip(text);
}

// QLabel takes a negative indent to mean one it computes itself; here it counts as no indent.
QRect ElidedPanel::TextRect() const { return contentsRect().adjusted(std::max(indent(), 0), 0, 0, 0); }

QString ElidedPanel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRect().width());
}

QSize ElidedPanel::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  const int frame = 2 * frameWidth();
  return {frame + std::max(indent(), 0) + kHintChars * metrics.averageCharWidth(),
          frame + metrics.height() + 6};
}

QSize ElidedPanel::minimumSizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  const int frame = 2 * frameWidth();
  return {frame + std::max(indent(), 0) + kLeastChars * metrics.averageCharWidth(), frame + metrics.height() + 2};
}

// QLabel's own painting is not called, since it would draw the text unshortened, so the frame has
// to be drawn here.
void ElidedPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, TextRect(), static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}

}  // namespace mirvane::qt
