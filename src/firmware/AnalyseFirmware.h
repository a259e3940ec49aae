#pragma once

#include <string>

#include "firmware/FirmwareImage.h"

#include "firmware/AnalysisListener.h"
#include "firmware/FirmwareState.h"
#include "platform/Files.h"

namespace mirvane {

// The whole analysis of the chosen firmware file: loading and byte order,
// the unoccupied-space search, then the picture search with its closing
// report. A byte-swapped firmware leaves its normalised copy in `work_dir`.
// Returns the image analysed (normalised): the file mapped, or its bytes
// read once, which a replacement may work from (TakeBytes). Throws IoError where a read fails; the log lines written
// before stay. `hash_content` as for LoadFirmware.
FirmwareImage AnalyseFirmware(FirmwareState& state, AnalysisListener& listener, Files& files, const std::string& path,
                     const std::string& work_dir, bool hash_content = true);

}  // namespace mirvane
