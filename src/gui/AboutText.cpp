#include "gui/AboutText.h"

#include <QStringList>

namespace mirvane::qt {

QString AboutText() {
  return QStringList{
      QStringLiteral("Mirvane v" MIRVANE_VERSION),
      QStringLiteral("This program is free software under the GNU General Public License, version 3 or later, "
                     "and comes with ABSOLUTELY NO WARRANTY."),
      QString(),
      // Fixed texts (these four lines), kept as they are: see "Texts kept as they are" in
      // docs/architecture.md.
      QStringLiteral("  This program allows to replace backgrounds in firmwares of DVD players"),
      QStringLiteral("based on Zoran Vaddis chips."),
      QStringLiteral("  This program uses functionality of some external programs."),
      QStringLiteral("I wish to tell thanks authors for good work and possibility of free use of their programs."),
      QStringLiteral("Thanks to the MJPEG group for jpeg2yuv, yuvscaler and mpeg2enc,"),
      QStringLiteral("to the MPEG Software Simulation Group for mpeg2decode,"),
      QStringLiteral("to the Xvid team for xvid_encraw,"),
      QStringLiteral("and to the makers of PictView32 for its converter, used through pvw32con."),
      QString(),
      QStringLiteral("Home: " MIRVANE_HOME_URL),
  }.join(QLatin1Char('\n'));
}

}  // namespace mirvane::qt
