#include "gui/Screenshot.h"

#include <cstdio>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include "gui/MainWindow.h"
#include "gui/PreviewWindow.h"
#include "gui/ResultDialog.h"

namespace mirvane::qt {
namespace {

bool Save(QWidget* widget, const QString& path) {
  QApplication::processEvents();
  if (widget->grab().save(path, "PNG")) return true;
  std::fprintf(stderr, "mirvane: cannot write %s\n", qPrintable(path));
  return false;
}

// Views the first picture of `kind` and saves its preview as `path`; the
// preview is closed afterwards, so that each picture shows one window only.
bool SavePreview(MainWindow& window, const QString& firmware, StreamKind kind, const QString& path) {
  const FirmwareState& state = window.session().firmware;
  int row = 0;
  while (row < state.PictureCount && state.Pictures[static_cast<size_t>(row)].Kind != kind) ++row;
  if (row == state.PictureCount) {
    std::fprintf(stderr, "mirvane: %s holds no %s picture to preview\n", qPrintable(firmware),
                 kind == StreamKind::Mpeg2 ? "MPEG-2" : "MPEG-4");
    return false;
  }
  // A highlighted row under the preview, as a user would have it.
  window.SelectRow(row);
  const QList<PreviewWindow*> before = window.findChildren<PreviewWindow*>();
  window.ViewPicture();
  PreviewWindow* preview = nullptr;
  for (PreviewWindow* shown : window.findChildren<PreviewWindow*>())
    if (!before.contains(shown)) preview = shown;
  if (!preview) {
    std::fprintf(stderr, "mirvane: View opened no preview window\n");
    return false;
  }
  const bool saved = Save(preview, path);
  preview->close();
  return saved;
}

// Lets the window's events run until the list's thumbnails are decoded.
bool WaitForThumbnails(MainWindow& window) {
  QElapsedTimer waited;
  waited.start();
  while (window.DecodingThumbnails() && waited.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::processEvents();
  if (!window.DecodingThumbnails()) return true;
  std::fprintf(stderr, "mirvane: the thumbnails were not decoded within a minute\n");
  return false;
}

// A 16:9 photo as a phone takes it: a sky, a round sun, two hills.
QImage Photo() {
  QImage photo(1280, 720, QImage::Format_RGB32);
  QPainter painter(&photo);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 720);
  sky.setColorAt(0, QColor(0x2F, 0x6F, 0xC8));
  sky.setColorAt(1, QColor(0xD8, 0xEC, 0xFF));
  painter.fillRect(photo.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xFF, 0xC8, 0x2E));
  painter.drawEllipse(QPointF(880, 250), 130, 130);
  painter.setBrush(QColor(0x3C, 0x8F, 0x3A));
  painter.drawEllipse(QRectF(-300, 470, 1100, 600));
  painter.setBrush(QColor(0x2C, 0x6E, 0x2A));
  painter.drawEllipse(QRectF(500, 520, 1200, 600));
  return photo;
}

// Replaces the first picture of a copy of `firmware` with a drawn photo,
// fitted, and saves the result shown before writing as `path`; the dialog
// is then cancelled, so nothing is written even to the copy.
bool SaveResult(MainWindow& window, const QString& firmware, const QString& path) {
  QTemporaryDir work;
  const QString copy = work.filePath(QFileInfo(firmware).fileName());
  const QString photo = work.filePath(QStringLiteral("photo.jpg"));
  if (!work.isValid() || !QFile::copy(firmware, copy) || !Photo().save(photo, "JPEG", 92)) {
    std::fprintf(stderr, "mirvane: cannot prepare the replacement in %s\n", qPrintable(work.path()));
    return false;
  }
  window.OpenFirmwareFile(copy);
  if (!WaitForThumbnails(window)) return false;
  window.SelectRow(0);
  window.ChooseReplacementFile(photo);
  const MainControls& controls = window.controls();
  controls.choices.at(Choice::ShapeFit)->click();
  controls.show_result_action->setChecked(true);

  bool saved = false;
  QString refused;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<ResultDialog*>(modal)) {
      poll.stop();
      saved = Save(dialog, path);
      dialog->reject();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // The offer to move the picture: it stays in place. Any other box is
      // a failure, told on stderr.
      if (QAbstractButton* no = box->button(QMessageBox::No)) {
        no->click();
      } else {
        refused = box->text();
        box->close();
      }
    }
  });
  poll.start(50);
  window.ReplacePicture();
  poll.stop();
  if (!refused.isEmpty()) std::fprintf(stderr, "mirvane: the replacement said: %s\n", qPrintable(refused));
  if (!saved && refused.isEmpty()) std::fprintf(stderr, "mirvane: the replacement showed no result\n");
  return saved;
}

}  // namespace

bool TakeScreenshots(MainWindow& window, const QString& firmware, const QString& dir) {
  const QDir out(dir);
  // A failing analysis would wait in an error box that nobody closes.
  if (!QFileInfo(firmware).isReadable()) {
    std::fprintf(stderr, "mirvane: cannot read %s\n", qPrintable(firmware));
    return false;
  }
  window.OpenFirmwareFile(firmware);
  // The list as a user sees it a moment later: with every thumbnail.
  return WaitForThumbnails(window) && Save(&window, out.filePath(QStringLiteral("main-window.png"))) &&
         SavePreview(window, firmware, StreamKind::Mpeg2, out.filePath(QStringLiteral("preview.png"))) &&
         SavePreview(window, firmware, StreamKind::Mpeg4, out.filePath(QStringLiteral("preview-mpeg4.png"))) &&
         SaveResult(window, firmware, out.filePath(QStringLiteral("result-preview.png")));
}

}  // namespace mirvane::qt
