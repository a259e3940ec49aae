#pragma once

#include <string>

#include "firmware/FirmwareState.h"

namespace mirvane {

// What the main window's creation sets: AppDir, where the external programs
// are looked for (the running executable's helpers directory, see
// DefaultToolsDir, unless the user named another with --tools), and TempDir,
// the private work directory. An IoError when the executable's own path
// cannot be read.
void FormCreate(FirmwareState& state, const std::string& tools_dir, const std::string& work_dir);

}  // namespace mirvane
