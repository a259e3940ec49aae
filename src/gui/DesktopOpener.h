#pragma once

#include <QString>

namespace mirvane::qt {

// Hands `path` to the program the desktop opens such files with, and says
// whether there was one: false when the opener is missing, cannot start, or
// reports failure (on Linux desktops xdg-open, whose status 3 means "no
// method available" for the file).
//
// Some openers return at once, others run the player in the foreground until
// it ends: the answer is taken when the opener ends or, while it still runs
// after kOpenerAnswerMs, from the fact that it is running a program. Window
// events keep being painted meanwhile, user input waits. The opener is never
// ended by this program.
inline constexpr int kOpenerAnswerMs = 2000;
bool OpenWithDesktopProgram(const QString& path);

}  // namespace mirvane::qt
