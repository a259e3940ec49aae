#include "replace/RestoreOriginal.h"

#include "replace/FileCommit.h"

namespace mirvane {

std::string ReplacedName(const std::string& firmware) { return firmware + ".replaced"; }

void RestoreOriginal(Files& files, const std::string& firmware, const BackupPlan& original) {
  // A second name of the firmware itself is what a restore killed before its
  // commit left: it holds nothing the firmware does not.
  const std::optional<FileStatus> left = files.LinkStatus(ReplacedName(firmware));
  const std::optional<FileStatus> now = files.Status(firmware);
  if (left && now && left->regular && left->SameFileAs(*now)) files.Remove(ReplacedName(firmware));
  FileCommit commit(files);
  commit.StageCopyOf(ReplacedName(firmware), firmware);
  commit.StageReplacementBy(firmware, original.path);
  commit.Finish();
  // The firmware is the original itself now: its record says so, so that a
  // later replacement keeps this backup as this file's original. Written
  // after the commit, so that a restore killed before it leaves the record
  // true of the file as it still is; killed after it, the record is one
  // version behind and the next replacement keeps a second backup.
  files.Rename(files.WriteTemporary(original.record, BackupRecord(original.original_hash, original.original_size,
                                                                   original.original_hash)),
               original.record);
  files.Remove(ReplacedName(firmware));
}

}  // namespace mirvane
