#pragma once

#include <string>

#include "firmware/FirmwareState.h"

namespace mirvane {

// What the main window's creation sets: AppDir, where the external programs
// are looked for (the current directory at start-up unless the user named
// another with --tools), and TempDir, the private work directory.
void FormCreate(FirmwareState& state, const std::string& tools_dir, const std::string& work_dir);

}  // namespace mirvane
