#pragma once

#include <string>

#include <QStringList>

namespace mirvane::qt {

// Turns a "Description|pattern;pattern|Description|pattern" filter into Qt
// name filters. Each keeps its description as it stands and gets its patterns
// in Qt's trailing "(p1 p2)" form, which the file dialog hides. Every pattern
// is also offered in upper case: the dialog matches names case-sensitively on
// Linux, and firmware dumps are often named in capitals.
QStringList QtNameFilters(const std::string& filter);

}  // namespace mirvane::qt
