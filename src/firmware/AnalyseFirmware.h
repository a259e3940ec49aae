#pragma once

#include <string>

#include "app/WindowOps.h"
#include "firmware/FirmwareState.h"

namespace mirvane {

// The whole analysis of the chosen firmware file: loading and byte order,
// the unoccupied-space search, then the picture search with its closing
// report. Throws IoError where a read fails; the log lines written before stay.
void AnalyseFirmware(FirmwareState& state, WindowOps& window, const std::string& path);

}  // namespace mirvane
