#pragma once

#include <QImage>
#include <QWidget>

#include "commands/FrontEnd.h"

namespace mirvane::qt {

// A decoded picture in a small window of its own: fixed size, centred over
// its owner window (over the screen without one), the picture stretched to
// its display size (the TV's shape; image() keeps the stored pixels). A click on the picture or Escape closes the
// window, which then goes. Several may be open at once; none is modal.
class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  // Throws std::invalid_argument when the pixels do not fill width x height.
  PreviewWindow(const PreviewPicture& picture, QWidget* owner);

  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QImage image_;
};

}  // namespace mirvane::qt
