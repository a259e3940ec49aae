/*
 * Screens a replacement file by its status alone, without opening it.
 */
#include "commands/SourceFile.h"

#include "platform/IoError.h"
#include "platform/Paths.h"

namespace mirvane {

std::optional<std::string> CheckSourceFile(Files& files, const std::string& path, int64_t firmware_size) {
  const std::optional<FileStatus> status = files.Status(path);
  if (!status) return std::nullopt;
  if (!status->regular)
    throw IoError(path, std::nullopt, "is not a regular file; only picture and stream files can be opened");
  // A firmware size of 0 turns the limit off, and a source exactly as large as the firmware still
  // passes.
  if (firmware_size > 0 && status->identity.size > firmware_size)
    return BaseName(path) + " is larger than the firmware (" + std::to_string(status->identity.size) +
           " bytes against " + std::to_string(firmware_size) + "); no picture of it can be that large.";
  return std::nullopt;
}

}  // namespace mirvane
