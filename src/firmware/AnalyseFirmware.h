#pragma once

#include <span>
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

// The analysis of normalised bytes held in memory, as AnalyseFirmware makes
// it of a file holding them, reported to nobody: what a replacement checks
// before it writes. `loaded` gives what loading the file set (its path, byte
// order, first word and identity).
FirmwareState AnalyseBytes(const FirmwareState& loaded, std::span<const uint8_t> bytes);

}  // namespace mirvane
