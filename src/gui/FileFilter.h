#pragma once

#include <string>

#include <QStringList>

#include "commands/FrontEnd.h"

namespace mirvane::qt {

// Turns a "Description|pattern;pattern|Description|pattern" filter into Qt
// name filters. Each keeps its description as it stands and gets its patterns
// in Qt's trailing "(p1 p2)" form, which the file dialog hides. Every pattern
// is also offered in upper case: the dialog matches names case-sensitively on
// Linux, and firmware dumps are often named in capitals.
QStringList QtNameFilters(const std::string& filter);

// The name filters a dialog of the window shows for a command's `filter`: a
// dialog of several kinds starts on "All supported files", one entry that
// covers every pattern (a dump and an update image, a JPEG and a stream, side
// by side), and every dialog ends with "All files", so that a file named
// otherwise can still be picked.
QStringList DialogNameFilters(Dialog dialog, const std::string& filter);

// Every pattern of the filter, each once, in order ("*.bin", "*.rom", ...).
QStringList FilterPatterns(const std::string& filter);

// The title of a dialog: what it does ("Open Firmware", "Save Picture as TGA").
QString DialogTitle(Dialog dialog);

// `path` with the extension of the filter's first pattern ("*.m2v") added
// when its file name has none, as a save dialog does; else as it is.
QString WithDefaultSuffix(const std::string& filter, const QString& path);

// Whether `file_name` (a name or a path; only its last part counts) matches
// one of the filter's patterns, in any case: what the dialog with that filter
// would list.
bool MatchesFilter(const std::string& filter, const QString& file_name);

}  // namespace mirvane::qt
