#pragma once

#include <string>
#include <vector>

#include "firmware/AnalysisListener.h"
#include "firmware/ByteOrder.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareState.h"
#include "platform/Files.h"

namespace mirvane {

// Firmware files are smaller than this: every offset of the analysis and of
// the firmware's records is a 32-bit number, signed where sizes are kept.
inline constexpr int64_t kLargestFirmware = int64_t{1} << 31;

// Reads the chosen firmware file into memory and normalises its byte order
// (NormaliseByteOrder: a byte-swapped dump's normalised copy is written as
// "$tmp.bin" in `work_dir`). The chosen file is only read. Sets FirmwarePath, FirmwareName (reported to the listener), FirstWord
// and clears PicturesFound; Identity is the file's as it was read. Only a
// regular file smaller than kLargestFirmware is read; anything else is an
// IoError before a byte is read. Errors name the chosen file; the returned image
// carries its name too, so later read errors of the analysis name it as well.
// Identity.content_hash is left 0 unless `hash_content`: only a replacement's
// check before writing needs it, and hashing a mapped file is a pass of its own.
FirmwareImage LoadFirmware(FirmwareState& state, AnalysisListener& listener, Files& files, const std::string& path,
                           const std::string& work_dir, bool hash_content = true);

}  // namespace mirvane
