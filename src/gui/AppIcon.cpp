/*
 * Supplies the icon from the built-in resources and finds the help target by testing candidate
 * paths in order, the last one being returned without a test.
 */
#include "gui/AppIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace mirvane::qt {

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/%1/mirvane.png").arg(size), QSize(size, size));
  return icon;
}

QString HelpLocation() {
  // The path starts from the executable's folder, not the working directory.
  const QString installed =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/doc/mirvane/README.md"));
  if (QFileInfo::exists(installed)) return QDir::cleanPath(installed);
  const QString source = QStringLiteral(MIRVANE_SOURCE_README);
  if (QFileInfo::exists(source)) return source;
  return QStringLiteral(MIRVANE_HOME_URL);
}

}  // namespace mirvane::qt
