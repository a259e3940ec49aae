#include "gui/QuitOnSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/StopSignals.h"

namespace mirvane::qt {

void QuitOnSignals(QObject* parent, std::function<void()> quit) {
  // The handler only records the signal and writes a byte; the event loop
  // reads it. The work in progress sees the recorded signal by itself.
  int wake[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wake) != 0) {
    CatchStopSignals();
    return;
  }
  auto* notifier = new QSocketNotifier(wake[1], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [notifier, quit] {
    notifier->setEnabled(false);
    quit();
  });
  CatchStopSignals(wake[0]);
  // A signal caught before the event loop could be woken is acted on now.
  if (CaughtStopSignal() != 0) QTimer::singleShot(0, parent, [notifier, quit = std::move(quit)] {
    notifier->setEnabled(false);
    quit();
  });
}

}  // namespace mirvane::qt
