#pragma once

#include <QStringList>

class QSettings;

namespace mirvane::qt {

// The firmware files opened lately, most recent first, kept in the settings
// across runs: absolute paths, each once, at most kRecentFirmwareCount.
inline constexpr int kRecentFirmwareCount = 6;

// The list as kept, without the files that are no longer there (they are
// dropped from the settings too).
QStringList RecentFirmware(QSettings& settings);

// Puts `path` first.
void RememberFirmware(QSettings& settings, const QString& path);

}  // namespace mirvane::qt
