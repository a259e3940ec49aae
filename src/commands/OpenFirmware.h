#pragma once

#include <optional>
#include <string>

#include "commands/Session.h"
#include "firmware/AnalysisListener.h"
#include "commands/FrontEnd.h"

namespace mirvane {

inline constexpr const char* kFirmwareFilter =
    "Flash binary file (*.bin, *.rom)|*.bin;*.rom|Image file (*.img)|*.img";

// "Open Firmware file" on `path` (chosen in the dialog, dropped, recent, named
// on the command line): analyses it into the session. Opening another file
// than the one open forgets the chosen replacement (ForgetReplacement).
//
// When the analysis fails (an input/output error, a file that is not a
// firmware, a cancel), the analysis is forgotten (ForgetAnalysis) before the
// error goes on: the table no longer describes the file now named by
// FirmwarePath, and a replacement through it would write a stale layout. A
// file whose contents do not hold together is told first in one plain
// sentence ("NAME does not look like a DVD-player firmware: ...").
void OpenFirmware(Session& session, FrontEnd& ui, const std::string& path);

// The window's dialog in front of OpenFirmware: asks for the firmware and
// opens the confirmed path, which it returns. A cancelled dialog only sets
// "Open Image file" from PicturesFound and returns nothing.
std::optional<std::string> AskAndOpenFirmware(Session& session, FrontEnd& ui);

// The analysis of `path` into the session as "Open Firmware file" makes it,
// reported to `listener`: the state, the bytes kept for a replacement, and
// the controls that follow it; on any failure the analysis is forgotten as
// described above before the error goes on.
void AnalyseIntoSession(Session& session, FrontEnd& ui, AnalysisListener& listener, const std::string& path);

// The analysis of the session's firmware after a command has written it (a
// replacement, a restore), into the session as above and shown by the
// front end, never cancelled: the file is already written.
void AnalyseAfterWrite(Session& session, FrontEnd& ui);

}  // namespace mirvane
