/*
 * Turns a left-button release inside the panel into the signal; releasing outside it sends
 * nothing.
 */
#include "gui/ClickablePanel.h"

#include <QMouseEvent>

namespace mirvane::qt {

void ClickablePanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(event);
}

}  // namespace mirvane::qt
