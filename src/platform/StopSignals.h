#pragma once

namespace mirvane {

// SIGINT, SIGTERM, SIGHUP and SIGPIPE end a run of Mirvane the orderly way:
// the running command notices the signal at its next idle moment, its
// external programs are ended, the firmware stays as it was and the work
// files are removed; the program then ends with status 128 + the signal.
//
// Installs the handlers. The first of these signals is recorded (and, when
// `wake_fd` is given, one byte is written to it so an event loop wakes up).
// A second one (SIGPIPE aside, which every write into a closed pipe raises
// again) ends the program at once, the default way: the user is never left
// without a way to stop.
void CatchStopSignals(int wake_fd = -1);

// The first stop signal caught, or 0.
int CaughtStopSignal();

}  // namespace mirvane
