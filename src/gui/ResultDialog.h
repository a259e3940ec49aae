#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QPushButton;

namespace mirvane::qt {

// The result of a replacement before it is written: the new picture as the
// TV will show it, the photo beside it at the same height, the line on the
// room it takes and where it goes, and Write and Cancel. Write is the
// default button; Escape and the close button are Cancel (rejected).
class ResultDialog : public QDialog {
  Q_OBJECT
 public:
  // `photo` may be null (a ready-made stream has none): the picture then
  // stands alone.
  ResultDialog(const QImage& result, const QImage& photo, const QString& summary, QWidget* owner);

  QPushButton* write_button() const { return write_; }
  QPushButton* cancel_button() const { return cancel_; }

 private:
  QPushButton* write_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace mirvane::qt
