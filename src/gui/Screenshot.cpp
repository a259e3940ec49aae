#include "gui/Screenshot.h"

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include "gui/MainWindow.h"
#include "gui/PreviewWindow.h"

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

}  // namespace

bool TakeScreenshots(MainWindow& window, const QString& firmware, const QString& dir) {
  const QDir out(dir);
  // A failing analysis would wait in an error box that nobody closes.
  if (!QFileInfo(firmware).isReadable()) {
    std::fprintf(stderr, "mirvane: cannot read %s\n", qPrintable(firmware));
    return false;
  }
  window.OpenFirmwareFile(firmware);
  return Save(&window, out.filePath(QStringLiteral("main-window.png"))) &&
         SavePreview(window, firmware, StreamKind::Mpeg2, out.filePath(QStringLiteral("preview.png"))) &&
         SavePreview(window, firmware, StreamKind::Mpeg4, out.filePath(QStringLiteral("preview-mpeg4.png")));
}

}  // namespace mirvane::qt
