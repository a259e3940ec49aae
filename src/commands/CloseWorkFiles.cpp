/*
 * Deletes the fixed-name files that commands leave in the session's work directory, some when the
 * firmware's files are closed and the rest after a command.
 */
#include "commands/CloseWorkFiles.h"

#include "platform/Paths.h"
#include "platform/WorkDir.h"

namespace mirvane {

void CloseWorkFiles(const Session& session) {
  if (session.work_dir.empty()) return;  // never touch fixed names elsewhere
  session.files.Remove(JoinPath(session.work_dir, work_file::kTmpBin));
  session.files.Remove(JoinPath(session.work_dir, work_file::kMpegM4v));
}

void RemoveCommandWorkFiles(const Session& session) {
  // The same guard as in CloseWorkFiles: without a directory the names must not be used.
  if (session.work_dir.empty()) return;
  for (const char* name : {work_file::kMpegM2v, work_file::kTga, work_file::kTgaTga, work_file::kMpegM4v,
                           work_file::kJpgResBmp, work_file::kJpgResJpg, work_file::kTmpYuv, work_file::kJpgResM2v,
                           work_file::kJpgResM4v})
    session.files.Remove(JoinPath(session.work_dir, name));
  // Stays as long as the session has found pictures; CloseWorkFiles removes it regardless.
  if (!session.firmware.PicturesFound) session.files.Remove(JoinPath(session.work_dir, work_file::kTmpBin));
}

}  // namespace mirvane
