#pragma once

#include <string>

#include "platform/Files.h"

namespace mirvane {

// An export writes a file of its own: `output` must not be a directory, nor
// the firmware file `firmware` itself under any name (same device and inode:
// a link or another spelling of its path), nor one of the firmware's backups
// or their records (by name or by file), all of which the export would
// overwrite with one picture. Throws IoError naming `output` otherwise.
void CheckOutputFile(Files& files, const std::string& output, const std::string& firmware);

}  // namespace mirvane
