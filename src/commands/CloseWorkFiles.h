#pragma once

#include "commands/Session.h"

namespace mirvane {

// What closing the main window removes: the byte-order-normalised copy of the
// firmware (the analysis writes it and every replacement commits to it; no
// command removes it) and the MPEG-4 decoder's input, should a command have
// left it. The commands remove their other work files themselves
// (RemovedAtEnd); the streams handed to the desktop's player ($play.m2v,
// $play.m4v) stay until the work directory goes, when the program exits.
void CloseWorkFiles(const Session& session);

// What a cancelled command leaves in the work directory: the conversion's and
// the decoders' files, whole or half-written, and the normalised copy when no
// analysis stands on it any more. The streams handed to the desktop's player
// stay (it may still be reading them).
void RemoveCommandWorkFiles(const Session& session);

}  // namespace mirvane
