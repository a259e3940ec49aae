#include "replace/KeptOriginal.h"

#include "firmware/LoadFirmware.h"
#include "platform/IoError.h"
#include "replace/Backup.h"

namespace mirvane {
namespace {

// The identity without its hash: what the file system alone says.
FileIdentity Unhashed(FileIdentity identity) {
  identity.content_hash = 0;
  return identity;
}

}  // namespace

OldCopyMarks OldCopiesByKeptOriginal(Files& files, const FirmwareState& state) {
  if (state.PictureCount == 0) return {};
  try {
    // A replacement keeps its backup beside the file a link leads to.
    const std::string real = files.ResolvedPath(state.FirmwarePath);
    // The first backup name is always taken where any backup is kept: no
    // hashing at all for the many firmware files that have none.
    if (!files.LinkStatus(BackupName(real))) return {};
    uint64_t hash = state.Identity.content_hash;
    if (hash == 0) {
      hash = files.HashOf(real);
      // Hashed after its analysis: only of the same, unchanged file.
      const std::optional<FileStatus> status = files.Status(real);
      if (!status || Unhashed(status->identity) != Unhashed(state.Identity)) return {};
    }
    const std::optional<BackupPlan> original = FindOriginal(files, real, hash);
    if (!original || original->original_size >= kLargestFirmware) return {};
    uint64_t read_hash = 0;
    std::vector<uint8_t> bytes = files.ReadHashed(original->path, read_hash);
    if (read_hash != original->original_hash) return {};
    return OldCopies(state, AnalyseEarlierVersion(state, std::move(bytes)));
  } catch (const IoError&) {
    return {};
  }
}

}  // namespace mirvane
