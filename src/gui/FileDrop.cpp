#include "gui/FileDrop.h"

#include <QMimeData>
#include <QUrl>

#include "commands/OpenFirmware.h"
#include "gui/FileFilter.h"

namespace mirvane::qt {

FileDrop ClassifyDrop(const QMimeData& data, const std::string& replacement_filter) {
  if (!data.hasUrls()) return {};
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QString path = urls.front().toLocalFile();
  if (MatchesFilter(kFirmwareFilter, path)) return {DropUse::OpenFirmware, path};
  if (!replacement_filter.empty() && MatchesFilter(replacement_filter, path)) return {DropUse::ChooseReplacement, path};
  return {};
}

}  // namespace mirvane::qt
