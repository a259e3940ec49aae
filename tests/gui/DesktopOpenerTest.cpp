// The desktop's opener as the window starts it: the file reaches the opener,
// and its answer (a program for the file or none) reaches the window. A
// stand-in opener on PATH plays xdg-open.

#include <QtTest>

#include <QFile>

#include "gui/DesktopOpener.h"
#include "support/TempDir.h"

using mirvane::qt::OpenWithDesktopProgram;

class DesktopOpenerTest : public QObject {
  Q_OBJECT

  mirvane::test::TempDir bin;
  QByteArray path_before = qgetenv("PATH");

  // An opener that writes its arguments to `args` and ends with `status`.
  QString StandIn(int status) {
    const QString opener = QString::fromStdString(bin.File("xdg-open"));
    QFile script(opener);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write the stand-in");
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n")
                     .arg(QString::fromStdString(bin.File("args")))
                     .arg(status)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return opener;
  }

  QString Args() {
    QFile args(QString::fromStdString(bin.File("args")));
    return args.open(QIODevice::ReadOnly) ? QString::fromUtf8(args.readAll()) : QString();
  }

 private slots:
  void init() {
    QFile::remove(QString::fromStdString(bin.File("args")));
    qputenv("PATH", QByteArray::fromStdString(bin.path()));
  }
  void cleanup() { qputenv("PATH", path_before); }

  // xdg-open's statuses: 0 opened, 3 no method for the file, 4 the program
  // failed.
  void answersByTheOpenersStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("found");
    QTest::newRow("opened") << 0 << true;
    QTest::newRow("no method available") << 3 << false;
    QTest::newRow("action failed") << 4 << false;
  }
  void answersByTheOpenersStatus() {
    QFETCH(int, status);
    QFETCH(bool, found);
    StandIn(status);
    const QString file = QStringLiteral("/work dir/$play.m4v");
    QCOMPARE(OpenWithDesktopProgram(file), found);
    QCOMPARE(Args(), file + QLatin1Char('\n'));  // one argument, as given
  }

  void noOpenerIsNoPlayer() {
    QFile::remove(QString::fromStdString(bin.File("xdg-open")));
    QVERIFY(!OpenWithDesktopProgram(QStringLiteral("/tmp/x.m2v")));
    QVERIFY(Args().isEmpty());
  }
};

QTEST_MAIN(DesktopOpenerTest)
#include "DesktopOpenerTest.moc"
