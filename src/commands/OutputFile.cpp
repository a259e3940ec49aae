#include "commands/OutputFile.h"

#include "platform/IoError.h"
#include "platform/Paths.h"
#include "replace/Backup.h"

namespace mirvane {
namespace {

// The output names one of the files at `names` (a link to it, or the very
// name in the same folder).
bool IsOneOf(Files& files, const std::string& output, const std::optional<FileStatus>& out,
             const std::vector<std::string>& names) {
  const std::string out_dir = files.ResolvedPath(DirectoryOf(output));
  for (const std::string& name : names) {
    if (out_dir == DirectoryOf(name) && BaseName(output) == BaseName(name)) return true;
    const std::optional<FileStatus> other = files.Status(name);
    if (out && other && out->SameFileAs(*other)) return true;
  }
  return false;
}

}  // namespace

void CheckOutputFile(Files& files, const std::string& output, const std::string& firmware) {
  const std::optional<FileStatus> out = files.Status(output);
  if (out && out->directory) throw IoError(output, std::nullopt, "is a directory; name a file to write");
  const std::optional<FileStatus> fw = files.Status(firmware);
  if (out && fw && out->SameFileAs(*fw))
    throw IoError(output, std::nullopt, "is the firmware file itself; choose another name");
  // The backups lie beside the file the firmware's name leads to.
  if (fw && IsOneOf(files, output, out, BackupNamesInUse(files, files.ResolvedPath(firmware))))
    throw IoError(output, std::nullopt, "is a backup of the firmware file (its original); choose another name");
}

}  // namespace mirvane
