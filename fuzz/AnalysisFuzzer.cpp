// libFuzzer target: the whole analysis (unoccupied space and picture search)
// on arbitrary bytes, as they would come from a firmware file. Reads past the
// end are the expected IoError; anything else (a crash, a sanitizer report,
// another exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/AnalysisListener.h"
#include "firmware/FirmwareImage.h"
#include "firmware/LoadFirmware.h"
#include "firmware/PictureSearch.h"
#include "firmware/UnoccupiedSpace.h"
#include "platform/IoError.h"

namespace {

// Checks what the analysis reports: progress stays within 0..100 and the
// table never passes 16 pictures.
class CheckingListener : public mirvane::NullAnalysisListener {
 public:
  void Progress(int percent) override {
    if (percent < 0 || percent > 100) __builtin_trap();
  }
  void PictureFound(int row, const mirvane::PictureRecord&) override {
    if (row < 1 || row > mirvane::kPictureTableSize) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  // Byte-swapped dumps are analysed after normalisation, as the loader does.
  if (size >= 2 && ((bytes[0] == 0xA1 && bytes[1] == 0xFA) || (bytes[0] == 0xBE && bytes[1] == 0x00))) {
    if (size % 2 != 0) return 0;  // the loader refuses these
    mirvane::SwapBytePairs(bytes);
  }
  mirvane::FirmwareState state;
  CheckingListener listener;
  try {
    mirvane::FirmwareImage image("fuzz.bin", std::move(bytes));
    state.FirstWord = static_cast<int16_t>(image.U16(0));
    state.FreeSpaceAddr = 0;
    mirvane::FindUnoccupiedSpace(state, listener, image);
    mirvane::SearchPictures(state, listener, image);
    if (state.PictureCount > mirvane::kPictureTableSize) __builtin_trap();
    for (int k = 0; k < state.PictureCount; ++k) {
      const mirvane::PictureRecord& r = state.Pictures[static_cast<size_t>(k)];
      if (r.Kind == mirvane::StreamKind::Mpeg2 && !(r.StreamStart < r.StreamEnd)) __builtin_trap();
    }
  } catch (const mirvane::IoError&) {
  }
  return 0;
}
