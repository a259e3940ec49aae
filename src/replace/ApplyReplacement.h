#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "firmware/AnalysedFirmware.h"
#include "platform/Files.h"
#include "replace/Backup.h"
#include "replace/Placement.h"
#include "replace/RewriteReference.h"

namespace mirvane {

// Where a replacement writes: the firmware file and, for a byte-swapped
// firmware, its normalised working copy, both as Files::WritablePath gave
// them. Without a working copy the firmware itself is the write target.
struct ReplacementTargets {
  std::string firmware;
  std::string working_copy;  // empty unless the firmware is byte-swapped
};

struct ReplacementDone {
  std::vector<std::string> log;  // the write's log lines, to show once committed
  FreeSpace free_space;          // the unoccupied area after the write
  FileIdentity identity;         // the firmware file as committed
  StreamWritten written;         // where the new stream went
  // The firmware's bytes as committed, in normalised order, for the next
  // replacement (see `analysed`); empty for a byte-swapped firmware.
  std::vector<uint8_t> bytes;
  std::string backup;       // the log line that names the original kept, empty for none
  std::string backup_name;  // the original's name as the log gives it, empty for none
  std::string backup_path;  // the original's path, empty for none
  bool backup_was_kept = false;  // the original was there already (BackupPlan::kept)
  // False when the analysis does not find the picture as written and the
  // user had it written anyway (WriteUnfound).
  bool found_as_written = true;
};

// Asked, with the reason in plain words, when the analysis of the new bytes
// would not find the picture as written; true writes it anyway.
using WriteUnfound = std::function<bool(const std::string& problem)>;

// A replacement that ended before the commit because the new picture would
// not be found as written and the user did not have it written anyway;
// what() is the reason. Nothing was written.
class NotWritten : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the new stream over the picture or into the unoccupied area, rewrites
// the firmware's pointers, recomputes the checksum of an update image (when
// the file written, links resolved, is one) and restores the byte order of a
// byte-swapped firmware, all in memory, then commits every changed file at
// once (the firmware file last).
//
// The bytes come from analysed.CheckedBytes: the firmware file must still be
// the one analysed, otherwise nothing is written. Before the commit the new
// bytes are analysed in memory and must show the picture exactly as written
// (NotFoundAsWritten); otherwise `write_unfound` decides, and a No throws
// NotWritten. With `keep_backup`, the file's original is kept beside it
// (PlanBackup): the backup an earlier replacement made of this very file
// stays, otherwise the file as it was becomes a new backup, in the same
// commit; no backup name that holds anything else is ever written. An IoError
// at any step leaves every file as it was. The caller holds the firmware's
// lock. The bytes held by `analysed` are used up.
ReplacementDone ApplyReplacement(AnalysedFirmware& analysed, const PictureRecord& picture, Placement placement,
                                 const std::vector<uint8_t>& stream, const ReplacementTargets& targets,
                                 bool keep_backup, Files& files, const WriteUnfound& write_unfound);

}  // namespace mirvane
