#include "gui/ResultDialog.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace mirvane::qt {
namespace {

// The pictures are shown at most this high (and half the screen), so that
// the two fit side by side on a small screen.
constexpr int kMostHeight = 300;

QLabel* PictureLabel(const QImage& image, int height, qreal ratio, const char* name, QWidget* owner) {
  auto* label = new QLabel(owner);
  label->setObjectName(QLatin1String(name));
  const int width = std::max(1, image.width() * height / std::max(1, image.height()));
  QPixmap pixmap = QPixmap::fromImage(
      image.scaled(QSize(width, height) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(ratio);
  label->setPixmap(pixmap);
  label->setFixedSize(width, height);
  return label;
}

QLabel* Caption(const QString& text, QWidget* owner) {
  auto* label = new QLabel(text, owner);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

}  // namespace

ResultDialog::ResultDialog(const QImage& result, const QImage& photo, const QString& summary, QWidget* owner)
    : QDialog(owner) {
  setObjectName(QStringLiteral("ResultDialog"));
  setWindowTitle(QStringLiteral("The new picture"));
  const QScreen* screen = owner ? owner->screen() : this->screen();
  const int height = std::min({kMostHeight, result.height(),
                               screen ? screen->availableGeometry().height() / 2 : kMostHeight});
  const qreal ratio = devicePixelRatioF();

  auto* pictures = new QGridLayout;
  pictures->addWidget(Caption(QStringLiteral("As the TV will show it"), this), 0, 0);
  pictures->addWidget(PictureLabel(result, height, ratio, "ResultPicture", this), 1, 0, Qt::AlignCenter);
  if (!photo.isNull()) {
    pictures->addWidget(Caption(QStringLiteral("The photo"), this), 0, 1);
    pictures->addWidget(PictureLabel(photo, height, ratio, "PhotoPicture", this), 1, 1, Qt::AlignCenter);
  }
  auto* line = new QLabel(summary, this);
  line->setObjectName(QStringLiteral("ResultSummary"));

  auto* buttons = new QDialogButtonBox(this);
  write_ = buttons->addButton(QStringLiteral("&Write"), QDialogButtonBox::AcceptRole);
  write_->setObjectName(QStringLiteral("WriteButton"));
  cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
  cancel_->setObjectName(QStringLiteral("CancelResultButton"));
  write_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pictures);
  layout->addWidget(line);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace mirvane::qt
