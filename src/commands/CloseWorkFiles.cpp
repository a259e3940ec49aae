#include "commands/CloseWorkFiles.h"

#include "platform/Paths.h"
#include "platform/WorkDir.h"

namespace mirvane {

void CloseWorkFiles(const Session& session) {
  if (session.work_dir.empty()) return;  // never touch fixed names elsewhere
  session.files.Remove(JoinPath(session.work_dir, work_file::kTmpBin));
  session.files.Remove(JoinPath(session.work_dir, work_file::kMpegM4v));
}

}  // namespace mirvane
