#include "platform/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace mirvane {
namespace {

volatile sig_atomic_t caught = 0;
int wake = -1;

// Only async-signal-safe calls here.
void OnStopSignal(int signal) {
  // Every later write into the closed pipe raises SIGPIPE again: only the
  // first one means anything.
  if (signal == SIGPIPE && caught != 0) return;
  if (caught != 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  caught = signal;
  if (wake >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake, &byte, 1);
  }
}

}  // namespace

void CatchStopSignals(int wake_fd) {
  wake = wake_fd;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep file work simple; every wait of ours is
  // bounded (the runner polls, the analysis checks between steps), so the
  // signal is noticed soon anyway.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaction(signal, &action, nullptr);
}

int CaughtStopSignal() { return caught; }

}  // namespace mirvane
