#pragma once

#include "firmware/FirmwareState.h"

namespace mirvane::qt {

// What closing the main window removes: the byte-order-normalised copy of the
// firmware and the MPEG-4 stream left for the desktop's player. The other work
// files are removed by the commands that make them, and the work directory
// itself goes when the program exits.
void FormClose(const FirmwareState& state);

}  // namespace mirvane::qt
