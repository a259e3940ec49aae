#pragma once

#include "commands/Session.h"

namespace mirvane {

// What closing the main window removes: the byte-order-normalised copy of the
// firmware and the MPEG-4 stream left for the desktop's player. The other work
// files are removed by the commands that make them, and the work directory
// itself goes when the program exits.
void CloseWorkFiles(const Session& session);

}  // namespace mirvane
