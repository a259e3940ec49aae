// mirvane: the desktop window.

#include <cstdio>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/IoError.h"
#include "platform/StopSignals.h"
#include "commands/DiskSession.h"
#include "gui/MainWindow.h"
#include "gui/QuitOnSignals.h"
#include "gui/Screenshot.h"

using namespace mirvane;

int main(int argc, char** argv) {
  // Answered before the application object exists, so that it needs no display.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("mirvane " MIRVANE_VERSION);
      return 0;
    }
  }
  // From the start: a signal before the window is up still ends the program
  // the orderly way, once its event loop runs.
  CatchStopSignals();
  QApplication app(argc, argv);
  // The application's title; the window titles stay exactly as set.
  QApplication::setApplicationName(QStringLiteral("Zoran Mirvane"));
  QApplication::setApplicationVersion(QStringLiteral(MIRVANE_VERSION));
  // Ties the windows to the installed desktop entry (its icon in the task bar).
  QGuiApplication::setDesktopFileName(QStringLiteral("mirvane"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Mirvane: background pictures of DVD-player firmware"));
  parser.addHelpOption();
  const QCommandLineOption tools(QStringLiteral("tools"),
                                 QStringLiteral("Directory of the external programs (default: the helpers' directory of this program)."),
                                 QStringLiteral("DIR"));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Save pictures of the main window and of previews of FIRMWARE into DIR, then quit."),
      QStringLiteral("DIR"));
  const QCommandLineOption timeout(
      QStringLiteral("timeout"),
      QStringLiteral("Seconds each external program may run before it is ended (0: no limit; default 120)."),
      QStringLiteral("SECONDS"), QString::number(ProcessRunner::kDefaultTimeLimitSeconds));
  parser.addOption(tools);
  parser.addOption(timeout);
  parser.addOption({QStringLiteral("version"), QStringLiteral("Print the version and quit.")});
  parser.addOption(screenshot);
  parser.addPositionalArgument(QStringLiteral("FIRMWARE"),
                               QStringLiteral("A firmware to open at start, as if chosen in \"Open Firmware file\"."),
                               QStringLiteral("[FIRMWARE]"));
  parser.process(app);
  const QStringList files = parser.positionalArguments();
  bool timeout_ok = false;
  const int time_limit = parser.value(timeout).toInt(&timeout_ok);
  if (files.size() > 1 || (parser.isSet(screenshot) && files.isEmpty()) || !timeout_ok || time_limit < 0) {
    std::fputs(qPrintable(parser.helpText()), stderr);
    return 2;
  }

  try {
    DiskSession disk(QFile::encodeName(parser.value(tools)).toStdString(), time_limit);
    // Pictures for the documentation neither read nor change the user's
    // recent files and folders.
    QTemporaryDir screenshot_settings;
    std::unique_ptr<QSettings> settings;
    if (parser.isSet(screenshot))
      settings = std::make_unique<QSettings>(screenshot_settings.filePath(QStringLiteral("settings.ini")),
                                             QSettings::IniFormat);
    qt::MainWindow window(disk.session(), nullptr, std::move(settings));
    qt::QuitOnSignals(&window, [&window] { window.QuitWhenIdle(); });
    window.show();
    if (parser.isSet(screenshot)) return qt::TakeScreenshots(window, files.front(), parser.value(screenshot)) ? 0 : 1;
    if (!files.isEmpty()) {
      const QString firmware = files.front();
      QTimer::singleShot(0, &window, [&window, firmware] { window.OpenFirmwareFile(firmware); });
    }
    const int status = app.exec();
    // Ended by a stop signal: the status says which, as a shell would.
    if (const int signal = CaughtStopSignal(); signal != 0) return 128 + signal;
    return status;
  } catch (const IoError& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Zoran Mirvane"), QString::fromLocal8Bit(e.what()));
    return 4;
  }
}
