#include "gui/FileFilter.h"

#include <QString>

namespace mirvane::qt {

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    QStringList patterns;
    for (const QString& raw : parts[k + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = raw.trimmed();
      if (!pattern.isEmpty() && !patterns.contains(pattern)) patterns << pattern;
    }
    const qsizetype given = patterns.size();
    for (qsizetype p = 0; p < given; ++p) {
      const QString upper = patterns[p].toUpper();
      if (!patterns.contains(upper)) patterns << upper;
    }
    filters << parts[k] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

}  // namespace mirvane::qt
