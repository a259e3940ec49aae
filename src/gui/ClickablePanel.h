#pragma once

#include <QLabel>

namespace mirvane::qt {

// A lowered text panel that reports a left click.
class ClickablePanel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace mirvane::qt
