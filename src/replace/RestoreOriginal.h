#pragma once

#include <string>

#include "platform/Files.h"
#include "replace/Backup.h"

namespace mirvane {

// The name the current firmware is kept under while its original is put
// back: NAME.replaced beside it.
std::string ReplacedName(const std::string& firmware);

// Puts the original kept in `original` (FindOriginal) back in place of
// `firmware` (as WritablePath gave it), all or nothing: the current file is
// first kept as ReplacedName (a second link; a name already taken by
// anything but a link of the firmware itself refuses the restore), then a
// second link to the backup is renamed over the firmware (the point of
// commit: a kill at any moment leaves the firmware either as it was or the
// original, each whole). Then the backup's record is set to say that the
// firmware is the original again, and ReplacedName goes; the backup stays. An IoError leaves every file as it was.
// The caller holds the firmware's lock.
void RestoreOriginal(Files& files, const std::string& firmware, const BackupPlan& original);

}  // namespace mirvane
