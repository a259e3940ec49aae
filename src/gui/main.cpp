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
#include "platform/Paths.h"
#include "platform/WorkDir.h"
#include "platform/StopSignals.h"
#include "commands/DiskSession.h"
#include "gui/AppIcon.h"
#include "gui/MainWindow.h"
#include "gui/QuitOnSignals.h"
#include "gui/Screenshot.h"

using namespace mirvane;

namespace {

const QCommandLineOption kTools(QStringLiteral("tools"),
                                QStringLiteral("Directory of the external programs (default: the helpers' directory of this program)."),
                                QStringLiteral("DIR"));
const QCommandLineOption kScreenshot(
    QStringLiteral("screenshot"),
    QStringLiteral("Save pictures of the main window and of previews of FIRMWARE into DIR, then quit."),
    QStringLiteral("DIR"));
const QCommandLineOption kTimeout(
    QStringLiteral("timeout"),
    QStringLiteral("Seconds each external program may run before it is ended (0: no limit; default 120)."),
    QStringLiteral("SECONDS"), QString::number(ProcessRunner::kDefaultTimeLimitSeconds));

void DefineOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Mirvane: background pictures of DVD-player firmware"));
  parser.addHelpOption();
  parser.addOption(kTools);
  parser.addOption(kTimeout);
  parser.addOption({QStringLiteral("version"), QStringLiteral("Print the version and quit.")});
  parser.addOption(kScreenshot);
  parser.addPositionalArgument(QStringLiteral("FIRMWARE"),
                               QStringLiteral("A firmware to open at start, as if chosen in \"Open Firmware file\"."),
                               QStringLiteral("[FIRMWARE]"));
}

// The words that only print and quit: answered without a display.
bool AsksForTextOnly(int argc, char** argv, const char* word) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], word) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the window system is reached, so that they need no display.
  if (AsksForTextOnly(argc, argv, "--version")) {
    std::puts("mirvane " MIRVANE_VERSION);
    return 0;
  }
  if (AsksForTextOnly(argc, argv, "--help") || AsksForTextOnly(argc, argv, "-h") ||
      AsksForTextOnly(argc, argv, "-?") || AsksForTextOnly(argc, argv, "--help-all")) {
    QCoreApplication text_only(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirvane"));
    QCommandLineParser parser;
    DefineOptions(parser);
    parser.process(text_only);  // prints the help and ends the program
    return 0;
  }
  // From the start: a signal before the window is up still ends the program
  // the orderly way, once its event loop runs.
  CatchStopSignals();
  QApplication app(argc, argv);
  // The application's title; the window titles stay exactly as set.
  QApplication::setApplicationName(QStringLiteral("Zoran Mirvane"));
  QApplication::setApplicationVersion(QStringLiteral(MIRVANE_VERSION));
  QApplication::setWindowIcon(qt::AppIcon());
  // Ties the windows to the installed desktop entry (its icon in the task bar).
  QGuiApplication::setDesktopFileName(QStringLiteral("mirvane"));

  QCommandLineParser parser;
  DefineOptions(parser);
  const QCommandLineOption& tools = kTools;
  const QCommandLineOption& screenshot = kScreenshot;
  const QCommandLineOption& timeout = kTimeout;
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
    // recent files and folders: their settings live in a folder of their
    // own, made only for them, where the work directories are made.
    std::unique_ptr<QTemporaryDir> screenshot_settings;
    std::unique_ptr<QSettings> settings;
    if (parser.isSet(screenshot)) {
      screenshot_settings = std::make_unique<QTemporaryDir>(
          QFile::decodeName(QByteArray::fromStdString(JoinPath(TempBase(), "mirvane-settings-XXXXXX"))));
      settings = std::make_unique<QSettings>(screenshot_settings->filePath(QStringLiteral("settings.ini")),
                                             QSettings::IniFormat);
    }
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
