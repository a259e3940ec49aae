#include "firmware/OldCopies.h"

#include "firmware/AnalyseFirmware.h"
#include "firmware/LoadFirmware.h"

namespace mirvane {

FirmwareState AnalyseEarlierVersion(const FirmwareState& now, std::vector<uint8_t> file_bytes) {
  FirmwareState loaded = now;
  // The same first words as loading a file tells a byte-swapped dump by.
  const auto first_word = [&file_bytes] {
    return file_bytes.size() >= 2 ? static_cast<uint16_t>(file_bytes[0] | file_bytes[1] << 8) : uint16_t{0};
  };
  loaded.ByteSwapped = first_word() == 0xFAA1 || first_word() == 0x00BE;
  if (loaded.ByteSwapped) SwapBytePairs(file_bytes);
  loaded.FirstWord = static_cast<int16_t>(first_word());
  return AnalyseBytes(loaded, file_bytes);
}

OldCopyMarks OldCopies(const FirmwareState& now, const FirmwareState& original) {
  OldCopyMarks marks{};
  const uint64_t erased_begin = original.FreeSpaceAddr;
  const uint64_t erased_end = original.FreeSpaceSize > 0 ? erased_begin + static_cast<uint64_t>(original.FreeSpaceSize)
                                                         : erased_begin;
  for (int k = 0; k < now.PictureCount && k < kPictureTableSize; ++k) {
    const PictureRecord& p = now.Pictures[static_cast<size_t>(k)];
    if (p.RefRecordAddr != 0) continue;
    bool left_behind = p.StreamStart >= erased_begin && p.StreamStart < erased_end;
    for (int j = 0; j < original.PictureCount && j < kPictureTableSize && !left_behind; ++j) {
      const PictureRecord& o = original.Pictures[static_cast<size_t>(j)];
      left_behind = o.StreamStart == p.StreamStart && o.Kind == p.Kind && o.RefRecordAddr != 0;
    }
    marks[static_cast<size_t>(k)] = left_behind;
  }
  return marks;
}

}  // namespace mirvane
