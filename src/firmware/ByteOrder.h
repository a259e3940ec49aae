#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/AnalysisListener.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareState.h"
#include "platform/Files.h"

namespace mirvane {

// A firmware whose first two bytes, read as a little-endian word, are 0xFAA1
// or 0x00BE (bytes A1 FA or BE 00) is a byte-swapped dump: the exchanged
// forms of FA A1 and 00 BE.
bool IsByteSwapped(uint16_t first_word);

// Sets FirstWord and ByteSwapped from the firmware just read and returns the
// image in normalised byte order: the image itself for a firmware in normal
// order; for a byte-swapped dump a copy with the two bytes of every 16-bit
// word exchanged, also written as "$tmp.bin" in `work_dir` (the write-back
// works on it). A dump of odd length fails just past its end, with no copy
// left behind (a stale one of an earlier firmware is removed first). Logs
// its two lines for a swapped dump, nothing otherwise.
FirmwareImage NormaliseByteOrder(FirmwareState& state, AnalysisListener& listener, Files& files, FirmwareImage image,
                                 const std::string& work_dir);

// NormaliseByteOrder for bytes held in memory that nothing else reads (an
// earlier version of the firmware): sets FirstWord and ByteSwapped alike and
// exchanges the bytes of a byte-swapped dump in place, an odd last byte kept
// as is; no log line, no copy on disk.
void NormaliseBytesInPlace(FirmwareState& state, std::vector<uint8_t>& bytes);

// Exchanges the two bytes of every 16-bit word; an odd last byte is kept as is.
void SwapBytePairs(std::vector<uint8_t>& bytes);

}  // namespace mirvane
