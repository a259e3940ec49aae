/*
 * Judges by the record addresses in the picture table alone; an index outside the filled entries
 * counts as shown.
 */
#include "firmware/NotShown.h"

namespace mirvane {

bool IsNotShown(const FirmwareState& state, int index) {
  if (index < 0 || index >= state.PictureCount) return false;
  if (state.Pictures[static_cast<size_t>(index)].RefRecordAddr != 0) return false;
  for (int k = 0; k < state.PictureCount; ++k)
    if (k != index && state.Pictures[static_cast<size_t>(k)].RefRecordAddr != 0) return true;
  return false;
}

}  // namespace mirvane
