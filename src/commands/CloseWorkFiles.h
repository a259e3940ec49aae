#pragma once

#include "commands/Session.h"

namespace mirvane {

// What closing the main window removes: the byte-order-normalised copy of the
// firmware and the MPEG-4 stream left for the desktop's player. The other work
// files are removed by the commands that make them, and the work directory
// itself goes when the program exits.
void CloseWorkFiles(const Session& session);

// What a cancelled command leaves in the work directory: the conversion's and
// the decoders' files, whole or half-written, and the normalised copy when no
// analysis stands on it any more. The streams handed to the desktop's player
// stay (it may still be reading them).
void RemoveCommandWorkFiles(const Session& session);

}  // namespace mirvane
