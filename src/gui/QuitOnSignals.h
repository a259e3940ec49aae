#pragma once

#include <functional>

class QObject;

namespace mirvane::qt {

// Runs `quit` from the event loop when SIGINT, SIGTERM, SIGHUP or SIGPIPE
// arrives (see CatchStopSignals), so that the program ends the ordinary way
// and its work directory goes as at a normal exit; a running command sees
// the signal at its next check and is cancelled.
void QuitOnSignals(QObject* parent, std::function<void()> quit);

}  // namespace mirvane::qt
