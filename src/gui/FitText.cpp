/*
 * Shrinks fonts in half-point steps until a widget's size hint or a list of texts fits; Smaller
 * either changes the font or, by returning false, ends the loop at the floor.
 */
#include "gui/FitText.h"

#include <QFontMetrics>
#include <QWidget>

namespace mirvane::qt {
namespace {

constexpr double kSmallestPoints = 6.0;
constexpr double kStep = 0.5;

bool Smaller(QFont& font) {
  // A font sized in pixels reports -1 points, so it is left at its size.
  if (font.pointSizeF() <= 0 || font.pointSizeF() - kStep < kSmallestPoints) return false;
  font.setPointSizeF(font.pointSizeF() - kStep);
  return true;
}

}  // namespace

void FitWidget(QWidget* widget, int width, int height) {
  QFont font = widget->font();
  for (;;) {
    const QSize hint = widget->sizeHint();
    if ((hint.width() <= width && hint.height() <= height) || !Smaller(font)) return;
    widget->setFont(font);
  }
}

QFont FontFitting(QFont font, const QStringList& texts, int width) {
  for (;;) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    if (widest <= width || !Smaller(font)) return font;
  }
}

}  // namespace mirvane::qt
