#pragma once

#include "commands/Session.h"
#include "commands/FrontEnd.h"

namespace mirvane {

enum class RestoreOutcome {
  Restored,  // the original is back in place of the firmware file
  NoResult,  // no original kept, or declined: every file is as it was
};

// "Restore Original Firmware": puts the original that a replacement kept
// beside the analysed firmware (the backup whose record vouches for this very
// file) back in its place, after asking (RestoreOriginal, default No), all or
// nothing (RestoreOriginal in the replace layer); then analyses the firmware
// again, as Open Firmware would. The firmware must be writable with its owner
// kept and still be the file analysed (IoError otherwise, nothing written);
// its lock is held throughout. No original kept is told in a box and the log.
RestoreOutcome RestoreOriginalFirmware(Session& session, FrontEnd& ui);

}  // namespace mirvane
