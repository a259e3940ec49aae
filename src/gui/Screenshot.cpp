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

}  // namespace

bool TakeScreenshots(MainWindow& window, const QString& firmware, const QString& dir) {
  const QDir out(dir);
  // A failing analysis would wait in an error box that nobody closes.
  if (!QFileInfo(firmware).isReadable()) {
    std::fprintf(stderr, "mirvane: cannot read %s\n", qPrintable(firmware));
    return false;
  }
  window.ops().Preanswer(Dialog::OpenFirmware, firmware);
  window.OpenFirmware();
  if (!Save(&window, out.filePath(QStringLiteral("main-window.png")))) return false;

  // A highlighted row under the preview, as a user would have it.
  const FirmwareState& state = window.session().firmware;
  int row = 0;
  while (row < state.PictureCount && state.Pictures[static_cast<size_t>(row)].Kind != StreamKind::Mpeg2) ++row;
  if (row == state.PictureCount) {
    std::fprintf(stderr, "mirvane: %s holds no MPEG-2 picture to preview\n", qPrintable(firmware));
    return false;
  }
  window.SelectRow(row);
  window.ViewPicture();
  const QList<PreviewWindow*> previews = window.findChildren<PreviewWindow*>();
  if (previews.isEmpty()) {
    std::fprintf(stderr, "mirvane: View opened no preview window\n");
    return false;
  }
  return Save(previews.front(), out.filePath(QStringLiteral("preview.png")));
}

}  // namespace mirvane::qt
