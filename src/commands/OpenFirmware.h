#pragma once

#include "commands/Session.h"
#include "commands/Window.h"

namespace mirvane {

inline constexpr const char* kFirmwareFilter =
    "Flash binary file (*.bin, *.rom)|*.bin;*.rom|Image file (*.img)|*.img";

// "Open Firmware file": asks for the firmware and analyses it. A cancelled
// dialog only sets "Open Image file" from PicturesFound.
//
// When the analysis fails (an input/output error, a file that is not a
// firmware, a cancel), the analysis is forgotten (ForgetAnalysis) before the
// error goes on: the table no longer describes the file now named by
// FirmwarePath, and a replacement through it would write a stale layout. A
// file whose contents do not hold together is told first in one plain
// sentence ("NAME does not look like a DVD-player firmware: ...").
void OpenFirmware(Session& session, Window& window);

}  // namespace mirvane
