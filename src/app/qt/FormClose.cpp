#include "app/qt/FormClose.h"

#include "app/FileIo.h"
#include "app/WorkDir.h"

namespace mirvane::qt {

void FormClose(const FirmwareState& state) {
  if (state.TempDir.empty()) return;  // never touch fixed names elsewhere
  RemoveIfExists(WorkPath(state.TempDir, work_file::kTmpBin));
  RemoveIfExists(WorkPath(state.TempDir, work_file::kMpegM4v));
}

}  // namespace mirvane::qt
