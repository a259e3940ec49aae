#include "commands/OutputFile.h"

#include "platform/IoError.h"

namespace mirvane {

void CheckOutputFile(Files& files, const std::string& output, const std::string& firmware) {
  const std::optional<FileStatus> out = files.Status(output);
  if (!out) return;
  if (out->directory) throw IoError(output, std::nullopt, "is a directory; name a file to write");
  const std::optional<FileStatus> fw = files.Status(firmware);
  if (fw && out->SameFileAs(*fw))
    throw IoError(output, std::nullopt, "is the firmware file itself; choose another name");
}

}  // namespace mirvane
