#pragma once

#include <string>
#include <vector>

#include "firmware/AnalysisListener.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareState.h"
#include "platform/Files.h"

namespace mirvane {

// Reads the chosen firmware file into memory and normalises its byte order.
// A file that begins A1 FA or BE 00 is a byte-swapped dump: every 16-bit word
// is exchanged, the normalised copy is written as "$tmp.bin" in `work_dir`
// (the write-back works on it) and ByteSwapped is set. The chosen file is only
// read. Sets FirmwarePath, FirmwareName (reported to the listener), FirstWord
// and clears PicturesFound. Errors name the chosen file; the returned image
// carries its name too, so later read errors of the analysis name it as well.
FirmwareImage LoadFirmware(FirmwareState& state, AnalysisListener& listener, Files& files, const std::string& path,
                           const std::string& work_dir);

// Exchanges the two bytes of every 16-bit word; an odd last byte is kept as is.
void SwapBytePairs(std::vector<uint8_t>& bytes);

}  // namespace mirvane
