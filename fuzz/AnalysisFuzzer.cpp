// libFuzzer target: the whole analysis (unoccupied space and picture search)
// on arbitrary bytes, as they would come from a firmware file. Reads past the
// end are the expected IoError; anything else (a crash, a sanitizer report,
// another exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QuietWindow.h"
#include "app/IoError.h"
#include "firmware/FirmwareImage.h"
#include "firmware/LoadFirmware.h"
#include "firmware/PictureSearch.h"
#include "firmware/UnoccupiedSpace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  // Byte-swapped dumps are analysed after normalisation, as the loader does.
  if (size >= 2 && ((bytes[0] == 0xA1 && bytes[1] == 0xFA) || (bytes[0] == 0xBE && bytes[1] == 0x00))) {
    if (size % 2 != 0) return 0;  // the loader refuses these
    mirvane::SwapBytePairs(bytes);
  }
  mirvane::FirmwareState state;
  mirvane::fuzz::QuietWindow window;
  try {
    mirvane::FirmwareImage image("fuzz.bin", std::move(bytes));
    state.FirstWord = static_cast<int16_t>(image.U16(0));
    state.FreeSpaceAddr = 0;
    mirvane::FindUnoccupiedSpace(state, window, image);
    mirvane::SearchPictures(state, window, image);
    if (state.PictureCount > mirvane::kPictureTableSize) __builtin_trap();
    for (int k = 0; k < state.PictureCount; ++k) {
      const mirvane::PictureRecord& r = state.Pictures[static_cast<size_t>(k)];
      if (r.Kind == mirvane::StreamKind::Mpeg2 && !(r.StreamStart < r.StreamEnd)) __builtin_trap();
    }
  } catch (const mirvane::IoError&) {
  }
  return 0;
}
