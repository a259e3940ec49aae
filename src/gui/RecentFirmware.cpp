/*
 * Keeps a list of paths under one settings key; reading prunes it, and remembering a path moves it
 * to the front.
 */
#include "gui/RecentFirmware.h"

#include <QFileInfo>
#include <QSettings>

namespace mirvane::qt {
namespace {

const QString kKey = QStringLiteral("RecentFirmware");

void Keep(QSettings& settings, const QStringList& paths) {
  settings.setValue(kKey, paths);
  settings.sync();
}

}  // namespace

QStringList RecentFirmware(QSettings& settings) {
  const QStringList kept = settings.value(kKey).toStringList();
  QStringList present;
  for (const QString& path : kept)
    if (QFileInfo(path).isFile() && !present.contains(path) && present.size() < kRecentFirmwareCount) present << path;
  // Written back only when something was dropped, so an unchanged list costs no sync.
  if (present != kept) Keep(settings, present);
  return present;
}

void RememberFirmware(QSettings& settings, const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList paths = settings.value(kKey).toStringList();
  // Removed before it is prepended: reopening B in A, B, C gives B, A, C.
  paths.removeAll(absolute);
  paths.prepend(absolute);
  while (paths.size() > kRecentFirmwareCount) paths.removeLast();
  Keep(settings, paths);
}

}  // namespace mirvane::qt
