#pragma once

#include <string>

#include <QStringList>

#include "commands/Window.h"

namespace mirvane::qt {

// Turns a "Description|pattern;pattern|Description|pattern" filter into Qt
// name filters. Each keeps its description as it stands and gets its patterns
// in Qt's trailing "(p1 p2)" form, which the file dialog hides. Every pattern
// is also offered in upper case: the dialog matches names case-sensitively on
// Linux, and firmware dumps are often named in capitals.
QStringList QtNameFilters(const std::string& filter);

// The name filters a dialog of the window shows for a command's `filter`:
// the firmware dialog starts on one entry that covers every firmware pattern
// (a dump and an update image side by side), and every dialog ends with
// "All files", so that a file named otherwise can still be picked.
QStringList DialogNameFilters(Dialog dialog, const std::string& filter);

// Whether `file_name` (a name or a path; only its last part counts) matches
// one of the filter's patterns, in any case: what the dialog with that filter
// would list.
bool MatchesFilter(const std::string& filter, const QString& file_name);

}  // namespace mirvane::qt
