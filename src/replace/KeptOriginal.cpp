#include "replace/KeptOriginal.h"

#include "firmware/LoadFirmware.h"
#include "firmware/OldCopies.h"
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

std::optional<KeptOriginal> FindKeptOriginal(Files& files, const FirmwareState& state,
                                             const std::optional<KeptOriginal>& known) {
  if (state.PictureCount == 0) return std::nullopt;
  try {
    // A replacement keeps its backup beside the file a link leads to.
    const std::string real = files.ResolvedPath(state.FirmwarePath);
    if (known && known->firmware == real && state.Identity.content_hash != 0 &&
        known->vouched_for == state.Identity.content_hash)
      return known;
    // The first backup name is always taken where any backup is kept: no
    // hashing at all for the many firmware files that have none.
    if (!files.LinkStatus(BackupName(real))) return std::nullopt;
    uint64_t hash = state.Identity.content_hash;
    if (hash == 0) {
      hash = files.HashOf(real);
      // Hashed after its analysis: only of the same, unchanged file.
      const std::optional<FileStatus> status = files.Status(real);
      if (!status || Unhashed(status->identity) != Unhashed(state.Identity)) return std::nullopt;
    }
    const std::optional<BackupPlan> original = FindOriginal(files, real, hash);
    // The file as it was before any replacement has no old copies of its own.
    if (!original || original->original_hash == hash || original->original_size >= kLargestFirmware)
      return std::nullopt;
    uint64_t read_hash = 0;
    std::vector<uint8_t> bytes = files.ReadHashed(original->path, read_hash);
    if (read_hash != original->original_hash) return std::nullopt;
    return KeptOriginal{real, original->path, hash, AnalyseEarlierVersion(state, std::move(bytes))};
  } catch (const IoError&) {
    return std::nullopt;
  }
}

}  // namespace mirvane
