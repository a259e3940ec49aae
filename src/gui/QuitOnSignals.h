#pragma once

#include <functional>

class QObject;

namespace mirvane::qt {

// Runs `quit` from the event loop when SIGINT, SIGTERM or SIGHUP arrives, so
// that the program ends the ordinary way and its work directory goes as at a
// normal exit.
void QuitOnSignals(QObject* parent, std::function<void()> quit);

}  // namespace mirvane::qt
