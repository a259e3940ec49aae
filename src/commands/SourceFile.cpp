#include "commands/SourceFile.h"

#include "platform/IoError.h"

namespace mirvane {

void CheckSourceFile(Files& files, const std::string& path, int64_t firmware_size) {
  const std::optional<FileStatus> status = files.Status(path);
  if (!status) return;
  if (!status->regular)
    throw IoError(path, std::nullopt, "is not a regular file; only picture and stream files can be opened");
  if (firmware_size > 0 && status->identity.size > firmware_size)
    throw IoError(path, std::nullopt,
                  "is larger than the firmware (" + std::to_string(status->identity.size) + " bytes against " +
                      std::to_string(firmware_size) + "); no picture of it can be that large");
}

}  // namespace mirvane
