/*
 * Decides which name beside a firmware file holds its original or can take a new one, and reads
 * and formats the record that ties the two together. PlanBackup tries the names in order and has
 * OriginalOf test each occupied one; FindOriginal runs the same search but returns only an
 * original already kept. Nothing is written here: callers get paths and record bytes to commit
 * themselves. ReadRecord must be able to parse what BackupRecord formats, so the two change
 * together.
 */
#include "replace/Backup.h"

#include <fmt/format.h>

#include <optional>
#include <sstream>

#include "platform/IoError.h"
#include "platform/Paths.h"

namespace mirvane {
namespace {

// More backups than this of one file mean something is wrong; the name
// search stops instead of running on.
constexpr int kMostBackups = 1000;

// Compared whole with a record's first line: if this text changes, existing records no longer
// parse and their backups are passed over.
constexpr const char* kRecordHeader = "mirvane backup record 1";

struct Record {
  uint64_t committed = 0;
  int64_t original_size = -1;
  uint64_t original_hash = 0;
};

std::optional<Record> ReadRecord(Files& files, const std::string& path) {
  const std::optional<FileStatus> status = files.LinkStatus(path);
  // Tested before the read, so that only a regular file of at most 4096 bytes is loaded.
  if (!status || !status->regular || status->identity.size > 4096) return std::nullopt;
  std::vector<uint8_t> bytes;
  try {
    bytes = files.Read(path);
  } catch (const IoError&) {
    return std::nullopt;
  }
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string header, committed_word, original_word;
  Record r;
  if (!std::getline(in, header) || header != kRecordHeader) return std::nullopt;
  if (!(in >> committed_word >> std::hex >> r.committed) || committed_word != "committed") return std::nullopt;
  // std::hex stays set on the stream after the first hash; without std::dec a size of 1024 would
  // be read as 0x1024, which is 4132.
  if (!(in >> original_word >> std::dec >> r.original_size >> std::hex >> r.original_hash) ||
      original_word != "original")
    return std::nullopt;
  return r;
}

// Whether `backup` (named as `status` says) is the original from which
// Mirvane committed the firmware that now hashes to `firmware_hash`.
std::optional<Record> OriginalOf(Files& files, const std::string& backup, const FileStatus& status,
                                 uint64_t firmware_hash, uint32_t owner) {
  // A backup and record that another user planted in a shared folder are
  // never taken for this file's: they belong to the firmware's owner.
  if (!status.regular || status.symlink || status.owner != owner) return std::nullopt;
  const std::optional<FileStatus> record_status = files.LinkStatus(BackupRecordName(backup));
  if (!record_status || record_status->owner != owner) return std::nullopt;
  const std::optional<Record> record = ReadRecord(files, BackupRecordName(backup));
  // These cheap comparisons come first, so the whole backup is hashed only when its record already
  // fits the current firmware.
  if (!record || record->committed != firmware_hash || record->original_size != status.identity.size)
    return std::nullopt;
  try {
    if (files.HashOf(backup) != record->original_hash) return std::nullopt;
  } catch (const IoError&) {
    return std::nullopt;
  }
  return record;
}

}  // namespace

std::string BackupName(const std::string& firmware, int n) {
  return n == 0 ? firmware + ".orig" : firmware + ".orig." + std::to_string(n);
}

std::string BackupRecordName(const std::string& backup) {
  // For /a/fw.img.orig this gives /a/.fw.img.orig.mirvane.
  return JoinPath(DirectoryOf(backup), "." + BaseName(backup) + ".mirvane");
}

std::vector<std::string> BackupNamesInUse(Files& files, const std::string& firmware) {
  std::vector<std::string> names;
  for (int n = 0; n < kMostBackups; ++n) {
    const std::string backup = BackupName(firmware, n);
    const bool taken = files.LinkStatus(backup).has_value();
    if (taken) names.push_back(backup);
    // Looked up before the break, so a stale record at the first free backup name is listed too.
    if (files.LinkStatus(BackupRecordName(backup))) names.push_back(BackupRecordName(backup));
    if (!taken) break;
  }
  return names;
}

BackupPlan PlanBackup(Files& files, const std::string& firmware, uint64_t firmware_hash, int64_t firmware_size) {
  BackupPlan plan;
  const std::optional<FileStatus> firmware_status = files.Status(firmware);
  const uint32_t owner = firmware_status ? firmware_status->owner : 0;
  for (int n = 0; n < kMostBackups; ++n) {
    const std::string backup = BackupName(firmware, n);
    const std::optional<FileStatus> status = files.LinkStatus(backup);
    if (!status) {
      // A record left without its backup is stale and is replaced; anything
      // but a file at the record's name makes the name unusable.
      const std::optional<FileStatus> record = files.LinkStatus(BackupRecordName(backup));
      if (record && !record->regular) {
        plan.passed_over.push_back(backup);
        continue;
      }
      plan.record_exists = record.has_value();
      plan.path = backup;
      plan.record = BackupRecordName(backup);
      // The new backup will hold the firmware as it is now, so the caller's size and hash describe
      // it.
      plan.original_size = firmware_size;
      plan.original_hash = firmware_hash;
      return plan;
    }
    if (const std::optional<Record> record = OriginalOf(files, backup, *status, firmware_hash, owner)) {
      plan.path = backup;
      plan.record = BackupRecordName(backup);
      plan.kept = true;
      plan.record_exists = true;
      // Taken from the record, since firmware_hash is that of the replaced content. After
      // replacements A to B to C, the record goes from "committed B, original A" to "committed C,
      // original A".
      plan.original_size = record->original_size;
      plan.original_hash = record->original_hash;
      return plan;
    }
    plan.passed_over.push_back(backup);
  }
  throw IoError(firmware, std::nullopt,
                "every backup name up to " + BaseName(BackupName(firmware, kMostBackups - 1)) +
                    " is taken; nothing was written: move some of them away");
}

std::optional<BackupPlan> FindOriginal(Files& files, const std::string& firmware, uint64_t firmware_hash) {
  const std::optional<FileStatus> status = files.Status(firmware);
  if (!status) return std::nullopt;
  try {
    BackupPlan plan = PlanBackup(files, firmware, firmware_hash, status->identity.size);
    // PlanBackup also returns a plan when it merely finds a free name; only kept marks an existing
    // original.
    if (plan.kept) return plan;
  } catch (const IoError&) {
    // Every name taken: none of them is this file's original.
  }
  return std::nullopt;
}

std::vector<uint8_t> BackupRecord(uint64_t committed_hash, int64_t original_size, uint64_t original_hash) {
  // Hashes are padded to 16 hex digits, so 255 becomes 00000000000000ff, while the size is
  // decimal, as ReadRecord expects.
  const std::string text =
      fmt::format("{}\ncommitted {:016x}\noriginal {} {:016x}\n", kRecordHeader, committed_hash, original_size,
                  original_hash);
  return {text.begin(), text.end()};
}

}  // namespace mirvane
