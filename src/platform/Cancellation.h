#pragma once

#include <stdexcept>

#include "platform/Listener.h"

namespace mirvane {

// The user asked to stop the running command (the Cancel button, Escape,
// closing the window) or a stop signal arrived. Thrown from the points where
// work may end early; by then no external program of the command is left
// running and the firmware file is as it was. Its text is the log line.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("Cancelled.") {}
};

// Throws Cancelled when the listener's front end has asked to stop.
inline void ThrowIfCancelled(Listener& listener) {
  if (listener.CancelRequested()) throw Cancelled();
}

}  // namespace mirvane
