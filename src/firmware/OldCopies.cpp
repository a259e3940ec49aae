#include "firmware/OldCopies.h"

#include "firmware/AnalysisListener.h"
#include "firmware/FirmwareImage.h"
#include "firmware/LoadFirmware.h"
#include "firmware/PictureSearch.h"
#include "firmware/UnoccupiedSpace.h"

namespace mirvane {

FirmwareState AnalyseEarlierVersion(const FirmwareState& now, std::vector<uint8_t> file_bytes) {
  FirmwareState state;
  state.FirmwarePath = now.FirmwarePath;
  state.FirmwareName = now.FirmwareName;
  state.FlashSegmentBase = now.FlashSegmentBase;
  state.RegionPage = now.RegionPage;
  state.RegionSegment = now.RegionSegment;
  state.RegionLength = now.RegionLength;
  // The same first words as loading a file tells a byte-swapped dump by.
  const uint16_t first_word =
      file_bytes.size() >= 2 ? static_cast<uint16_t>(file_bytes[0] | file_bytes[1] << 8) : uint16_t{0};
  state.ByteSwapped = first_word == 0xFAA1 || first_word == 0x00BE;
  if (state.ByteSwapped) SwapBytePairs(file_bytes);
  state.FirstWord = file_bytes.size() >= 2 ? static_cast<int16_t>(file_bytes[0] | file_bytes[1] << 8) : int16_t{0};
  NullAnalysisListener quiet;
  const FirmwareImage image(now.FirmwarePath, std::move(file_bytes));
  FindUnoccupiedSpace(state, quiet, image);
  SearchPictures(state, quiet, image);
  return state;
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
