#pragma once

#include "firmware/FirmwareState.h"
#include "firmware/OldCopies.h"
#include "platform/Files.h"

namespace mirvane {

// The old copies (OldCopies) of the firmware that `state` describes as
// analysed, judged against the original kept beside it: the backup whose
// record vouches for it as the original of this very file (FindOriginal),
// analysed in memory and quietly. Without such an original, or when it (or
// the file, changed since its analysis) cannot be read as a firmware, no
// picture is marked: then nothing tells which pictures the player shows.
// Never throws an IoError; reads only the backups, their records and, when
// the analysis did not hash it, the firmware once more.
OldCopyMarks OldCopiesByKeptOriginal(Files& files, const FirmwareState& state);

}  // namespace mirvane
