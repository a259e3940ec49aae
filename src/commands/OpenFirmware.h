#pragma once

#include "commands/Session.h"
#include "commands/Window.h"

namespace mirvane {

inline constexpr const char* kFirmwareFilter =
    "Flash binary file (*.bin, *.rom)|*.bin;*.rom|Image file (*.img)|*.img";

// "Open Firmware file": asks for the firmware and analyses it. A cancelled
// dialog only sets "Open Image file" from PicturesFound.
//
// When the analysis fails with an input/output error, the controls that act
// on the picture table ("Open Image file", "Replace Image") are disabled
// before the error goes on: the table no longer describes the file now named
// by FirmwarePath, and a replacement through it would write a stale layout.
void OpenFirmware(Session& session, Window& window);

}  // namespace mirvane
