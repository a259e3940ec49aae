#include "gui/DesktopOpener.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace mirvane::qt {

bool OpenWithDesktopProgram(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return false;
  // Not owned by anything: the opener (and a player it runs in the
  // foreground) may outlive the window, and a QProcess ends its program when
  // it is destroyed. It deletes itself once the program has ended.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({path});
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);

  QEventLoop wait;
  bool found = true;  // still running when the wait ends: a player runs
  bool answered = false;
  QObject::connect(process, &QProcess::finished, &wait, [&](int status, QProcess::ExitStatus how) {
    found = how == QProcess::NormalExit && status == 0;
    answered = true;
    wait.quit();
  });
  QObject::connect(process, &QProcess::errorOccurred, &wait, [&](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    found = false;
    answered = true;
    process->deleteLater();
    wait.quit();
  });
  QTimer::singleShot(kOpenerAnswerMs, &wait, &QEventLoop::quit);
  process->start();
  if (!answered) wait.exec(QEventLoop::ExcludeUserInputEvents);
  return found;
#else
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

}  // namespace mirvane::qt
