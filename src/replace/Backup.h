#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace mirvane {

// The original of a firmware file, kept beside it by a replacement.
//
// A backup is NAME.orig, or NAME.orig.1, .2, ... when that name is taken by
// something that is not this file's original. Beside each backup Mirvane
// keeps a small record, ".BACKUP.mirvane", with the content hash of the
// firmware as Mirvane last committed it and the size and hash of the backup.
// A backup is this file's original exactly when its record says the firmware
// now holds what Mirvane committed from it, and the backup still holds what
// the record says: then a later replacement keeps it as it is. Anything else
// at a backup name (another version's original, an unrelated file, a
// directory, a FIFO, a link of any kind, a file without its record) is left
// alone and never followed or written through, and this file's original goes
// under the next free name: a backup is never skipped in silence.
struct BackupPlan {
  std::string path;         // where this file's original is (kept) or goes (made)
  std::string record;       // its record
  bool kept = false;        // made by an earlier replacement of this file; stays as it is
  bool record_exists = false;  // the record is replaced, not made
  int64_t original_size = 0;       // the backup's size and hash, for its record
  uint64_t original_hash = 0;
  std::vector<std::string> passed_over;  // backup names taken by something else, in order
};

// The first backup name of `firmware` (NAME.orig) and the n-th after it.
std::string BackupName(const std::string& firmware, int n = 0);

// The record kept beside the backup `backup`.
std::string BackupRecordName(const std::string& backup);

// The backups of `firmware` and their records that exist, from NAME.orig up
// to the first free backup name: what an export must never overwrite.
std::vector<std::string> BackupNamesInUse(Files& files, const std::string& firmware);

// Where the original of `firmware` (whose bytes hash to `firmware_hash` and
// are `firmware_size` long) is kept. Reads only records and the backups they
// vouch for.
BackupPlan PlanBackup(Files& files, const std::string& firmware, uint64_t firmware_hash, int64_t firmware_size);

// The backup that is the original of `firmware` as it is now (hashing to
// `firmware_hash`): the one PlanBackup would keep; nothing when there is none.
std::optional<BackupPlan> FindOriginal(Files& files, const std::string& firmware, uint64_t firmware_hash);

// The record's bytes for a backup of `original_size` bytes hashing to
// `original_hash`, from which Mirvane committed a firmware hashing to
// `committed_hash`.
std::vector<uint8_t> BackupRecord(uint64_t committed_hash, int64_t original_size, uint64_t original_hash);

}  // namespace mirvane
