/*
 * Splits a filter string into entries of description and patterns, from which the other functions
 * build dialog filters, pattern lists, a default suffix or a name test. The string is parsed
 * afresh through Entries on each use, so nothing is kept between calls.
 */
#include "gui/FileFilter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

namespace mirvane::qt {
namespace {

struct FilterEntry {
  QString description;
  QStringList patterns;  // trimmed, without repeats, as given
};

std::vector<FilterEntry> Entries(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  std::vector<FilterEntry> entries;
  // Parts are taken in twos, so a last description without patterns is dropped: "A|*.x|B" gives
  // one entry.
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    FilterEntry entry{parts[k], {}};
    for (const QString& raw : parts[k + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = raw.trimmed();
      if (!pattern.isEmpty() && !entry.patterns.contains(pattern)) entry.patterns << pattern;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

QString QtNameFilter(const QString& description, QStringList patterns) {
  const qsizetype given = patterns.size();
  // The count is taken before the loop because the list grows inside it: "*.bin *.Rom" becomes
  // "*.bin *.Rom *.BIN *.ROM", while "*.*" adds nothing.
  for (qsizetype p = 0; p < given; ++p) {
    const QString upper = patterns[p].toUpper();
    if (!patterns.contains(upper)) patterns << upper;
  }
  return description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace

QStringList QtNameFilters(const std::string& filter) {
  QStringList filters;
  for (const FilterEntry& entry : Entries(filter)) filters << QtNameFilter(entry.description, entry.patterns);
  return filters;
}

QStringList FilterPatterns(const std::string& filter) {
  QStringList all;
  for (const FilterEntry& entry : Entries(filter))
    for (const QString& pattern : entry.patterns)
      if (!all.contains(pattern)) all << pattern;
  return all;
}

QStringList DialogNameFilters(Dialog, const std::string& filter) {
  QStringList filters = QtNameFilters(filter);
  const QStringList all = FilterPatterns(filter);
  // With a single entry, a combined one would only repeat its patterns.
  if (filters.size() > 1)
    filters.prepend(
        QtNameFilter(QStringLiteral("All supported files (") + all.join(QLatin1String(", ")) + QLatin1Char(')'), all));
  filters << QStringLiteral("All files (*)");
  return filters;
}

QString DialogTitle(Dialog dialog) {
  switch (dialog) {
    case Dialog::OpenFirmware: return QStringLiteral("Open Firmware");
    case Dialog::OpenImage: return QStringLiteral("Open Replacement Picture");
    case Dialog::SaveVideo: return QStringLiteral("Save Picture as MPEG Video");
    case Dialog::SaveTga: return QStringLiteral("Save Picture as TGA");
  }
  return {};
}

QString WithDefaultSuffix(const std::string& filter, const QString& path) {
  // The suffix is what follows the last dot, so "clip.v2" counts as having an extension and stays
  // as it is.
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  // Only a plain "*.ext" pattern can supply the suffix: with "*.*;*.m2v" the first is passed over
  // and "clip" becomes "clip.m2v".
  for (const FilterEntry& entry : Entries(filter))
    for (const QString& pattern : entry.patterns)
      if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2 && pattern.indexOf(QLatin1Char('*'), 1) < 0)
        return path + pattern.mid(1);
  return path;
}

bool MatchesFilter(const std::string& filter, const QString& file_name) {
  const QString name = QFileInfo(file_name).fileName();
  // A path ending in a slash has no file name and matches nothing, not even "*".
  if (name.isEmpty()) return false;
  for (const FilterEntry& entry : Entries(filter)) {
    for (const QString& pattern : entry.patterns) {
      // The converted expression is anchored at both ends, so "*.bin" does not match "a.bin.txt".
      const QRegularExpression wildcard(
          QRegularExpression::wildcardToRegularExpression(pattern),
          QRegularExpression::CaseInsensitiveOption);
      if (wildcard.match(name).hasMatch()) return true;
    }
  }
  return false;
}

}  // namespace mirvane::qt
