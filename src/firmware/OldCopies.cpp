#include "firmware/OldCopies.h"

#include "firmware/AnalyseFirmware.h"
#include "firmware/ByteOrder.h"

namespace mirvane {

FirmwareState AnalyseEarlierVersion(const FirmwareState& now, std::vector<uint8_t> file_bytes) {
  FirmwareState loaded = now;
  NormaliseBytesInPlace(loaded, file_bytes);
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
