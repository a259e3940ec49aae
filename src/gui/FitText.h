#pragma once

#include <QFont>
#include <QStringList>

class QWidget;

namespace mirvane::qt {

// The window keeps its fixed layout whatever the desktop's font: where a
// control's text would not fit its place, the control's font is made smaller
// (never below 6 points) until it does.

// Shrinks the widget's font until its size hint fits `width` x `height`.
void FitWidget(QWidget* widget, int width, int height);

// The largest size of `font`, at most its own, at which every text is at most
// `width` pixels wide.
QFont FontFitting(QFont font, const QStringList& texts, int width);

}  // namespace mirvane::qt
