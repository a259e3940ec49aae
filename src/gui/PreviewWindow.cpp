/*
 * Turns a picture's raw BGR bytes into an image of its own and paints it stretched over a
 * fixed-size window. The constructor checks and copies the pixels once; painting later reads only
 * that copy, so the caller may drop the picture.
 */
#include "gui/PreviewWindow.h"

#include <stdexcept>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace mirvane::qt {
namespace {

QImage ImageOf(const PreviewPicture& picture) {
  // Rows are packed without padding, so 3x2 pixels need exactly 18 bytes. The row length goes to
  // QImage explicitly because it otherwise assumes rows aligned to four bytes.
  const size_t row_bytes = static_cast<size_t>(picture.width) * 3;
  if (picture.width <= 0 || picture.height <= 0 || picture.bgr.size() != row_bytes * static_cast<size_t>(picture.height))
    throw std::invalid_argument("preview picture: " + std::to_string(picture.bgr.size()) + " bytes for " +
                                std::to_string(picture.width) + "x" + std::to_string(picture.height) + " pixels");
  // The window owns its pixels: copy them out of the picture.
  return QImage(picture.bgr.data(), picture.width, picture.height, static_cast<qsizetype>(row_bytes),
                QImage::Format_BGR888)
      .copy();
}

}  // namespace

PreviewWindow::PreviewWindow(const PreviewPicture& picture, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), image_(ImageOf(picture)) {
  setObjectName(QStringLiteral("Form2"));
  // Closing deletes the window, so it must be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(picture.caption));
  // The window manager adds the title bar around the picture.
  const QSize shown = picture.display_width > 0 && picture.display_height > 0
                          ? QSize(picture.display_width, picture.display_height)
                          : image_.size();
  setFixedSize(shown);
  QRect over;
  if (owner)
    over = owner->window()->frameGeometry();
  else if (const QScreen* screen = this->screen())
    over = screen->availableGeometry();
  // Without owner or screen the rectangle stays invalid and no position is set. An 800x600 frame
  // at 0,0 puts a 320x240 picture at 240,180.
  if (over.isValid()) {
    QRect place(QPoint(), shown);
    place.moveCenter(over.center());
    move(place.topLeft());
  }
}

void PreviewWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Stretched to the shown size: the TV's shape, not the stored pixels'.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), image_);
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) close();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace mirvane::qt
