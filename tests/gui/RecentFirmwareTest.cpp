// The recent firmware list as the settings keep it: most recent first, each
// file once, a few at most, files that are gone dropped.

#include <QtTest>

#include <QSettings>

#include "gui/RecentFirmware.h"
#include "support/TempDir.h"

using mirvane::qt::kRecentFirmwareCount;
using mirvane::qt::RecentFirmware;
using mirvane::qt::RememberFirmware;

// Checks the recent list by adding paths to a QSettings with RememberFirmware and reading them
// back with RecentFirmware. The tests share one temporary folder, but each uses an INI file of its
// own there, so no list carries over. File creates a numbered file and gives its path, while Path
// gives the same path without touching the disk.
class RecentFirmwareTest : public QObject {
  Q_OBJECT

  mirvane::test::TempDir dir;

  QString Path(int k) { return QString::fromStdString(dir.File("fw" + std::to_string(k) + ".bin")); }
  QString File(int k) { return QString::fromStdString(dir.Write("fw" + std::to_string(k) + ".bin", {0xFA})); }

 private slots:
  void keepsTheLatestFirstOnceEach() {
    QSettings settings(QString::fromStdString(dir.File("a.ini")), QSettings::IniFormat);
    QStringList opened;
    for (int k = 0; k < kRecentFirmwareCount + 2; ++k) {
      opened.prepend(File(k));
      RememberFirmware(settings, opened.front());
    }
    // opened holds the paths newest first, two more than the limit, so the expected list leaves
    // out the two oldest.
    QCOMPARE(RecentFirmware(settings), opened.mid(0, kRecentFirmwareCount));
    // Opened again: first, and only once.
    const QString again = opened[3];
    RememberFirmware(settings, again);
    const QStringList recent = RecentFirmware(settings);
    QCOMPARE(recent.front(), again);
    QCOMPARE(recent.count(again), 1);
    QCOMPARE(recent.size(), kRecentFirmwareCount);
  }

  void keepsAbsolutePaths() {
    QSettings settings(QString::fromStdString(dir.File("b.ini")), QSettings::IniFormat);
    const QString file = File(1);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(dir.path())));
    RememberFirmware(settings, QStringLiteral("fw1.bin"));
    // Back in the old folder before reading, so a stored relative name would not match file.
    QDir::setCurrent(before);
    QCOMPARE(RecentFirmware(settings), QStringList{file});
  }

  void dropsFilesThatAreGone() {
    const QString ini = QString::fromStdString(dir.File("c.ini"));
    {
      QSettings settings(ini, QSettings::IniFormat);
      for (int k = 0; k < 3; ++k) RememberFirmware(settings, File(10 + k));
    }
    // fw10 to fw12 were added in turn, so the list is 12, 11, 10; removing the middle file must
    // leave 12, 10.
    QVERIFY(QFile::remove(Path(11)));
    QSettings settings(ini, QSettings::IniFormat);
    QCOMPARE(RecentFirmware(settings), (QStringList{Path(12), Path(10)}));
    QSettings reread(ini, QSettings::IniFormat);
    // Reads the key itself: the shortened list must have been written back, not only filtered on
    // return.
    QCOMPARE(reread.value(QStringLiteral("RecentFirmware")).toStringList(), (QStringList{Path(12), Path(10)}));
  }
};

QTEST_MAIN(RecentFirmwareTest)
#include "RecentFirmwareTest.moc"
