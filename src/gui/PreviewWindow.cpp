#include "gui/PreviewWindow.h"

#include <stdexcept>

#include <QMouseEvent>
#include <QPainter>

namespace mirvane::qt {
namespace {

QImage ImageOf(const PreviewPicture& picture) {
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
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(picture.caption));
  // The window manager adds the title bar around the picture.
  setFixedSize(image_.size());
  move(2, 52);
}

void PreviewWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) close();
}

}  // namespace mirvane::qt
