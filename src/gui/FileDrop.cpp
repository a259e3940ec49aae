/*
 * Sorts a drop by count, origin and name, in that order, and words a refusal by the same order of
 * tests. RefusedDropLine does not call ClassifyDrop but takes the drop as already refused, so a
 * change to the tests of one must be made in both.
 */
#include "gui/FileDrop.h"

#include <QFileInfo>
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
  // The firmware filter is tested first, so a name that both filters match opens as firmware.
  if (MatchesFilter(kFirmwareFilter, path)) return {DropUse::OpenFirmware, path};
  if (!replacement_filter.empty() && MatchesFilter(replacement_filter, path)) return {DropUse::ChooseReplacement, path};
  return {};
}

QString RefusedDropLine(const QMimeData& data, const std::string& replacement_filter) {
  const QList<QUrl> urls = data.hasUrls() ? data.urls() : QList<QUrl>();
  // A drop without URLs gives an empty list and ends here too; past this test front() is valid.
  if (urls.size() != 1)
    return QStringLiteral("The dropped files are not taken: drop one file at a time.");
  if (!urls.front().isLocalFile())
    return QStringLiteral("%1 is not taken: only a file on this computer can be opened.")
        .arg(urls.front().toDisplayString());
  const QString name = QFileInfo(urls.front().toLocalFile()).fileName();
  const QString firmware = FilterPatterns(kFirmwareFilter).join(QLatin1String(", "));
  if (replacement_filter.empty())
    return QStringLiteral("%1 is not taken: a firmware is named %2; a replacement can be dropped once a firmware "
                          "with pictures is open.")
        .arg(name, firmware);
  return QStringLiteral("%1 is not taken: a firmware is named %2, a replacement for the selected picture %3.")
      .arg(name, firmware, FilterPatterns(replacement_filter).join(QLatin1String(", ")));
}

}  // namespace mirvane::qt
