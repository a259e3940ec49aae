#pragma once

#include <QIcon>
#include <QString>

namespace mirvane::qt {

// The program's icon at every size it is drawn at, from the program's own
// resources: the windows and the task bar show it without an installed theme.
QIcon AppIcon();

// What F1 opens: the manual installed beside the program
// (<prefix>/share/doc/mirvane/README.md), else the README of the source tree
// the program was built from, else the project's home page.
QString HelpLocation();

}  // namespace mirvane::qt
