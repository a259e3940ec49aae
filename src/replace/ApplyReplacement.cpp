#include "replace/ApplyReplacement.h"

#include "firmware/AnalyseFirmware.h"
#include "platform/ContentHash.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "replace/Backup.h"
#include "replace/FileCommit.h"
#include "replace/FoundAsWritten.h"
#include "replace/ImageChecksum.h"
#include "replace/RestoreByteOrder.h"
#include "replace/WriteStream.h"
#include "replace/WriteTarget.h"

namespace mirvane {
namespace {

// How the log names a file beside the firmware: by its name, or by its whole
// path when the firmware was named through a symbolic link (`through_link`:
// the file is then beside the file the link leads to, not beside the link).
std::string NameBeside(bool through_link, const std::string& path) { return through_link ? path : BaseName(path); }

// The backup lines of the log: the names passed over, then the backup made or
// kept. The last one goes into the completion box too.
std::vector<std::string> TellBackup(bool through_link, const BackupPlan& plan) {
  std::vector<std::string> lines;
  for (const std::string& name : plan.passed_over)
    lines.push_back(NameBeside(through_link, name) + " is not the original of this file; it is left as it is");
  const std::string name = NameBeside(through_link, plan.path);
  lines.push_back(plan.kept ? "The original firmware is still kept as " + name + ", by an earlier replacement"
                            : "The original firmware is kept as " + name);
  return lines;
}

// The typed name and the file written may disagree about being an update
// image (a link current.bin -> update.img): the file written decides, since
// its checksum is what the player checks.
std::optional<std::string> ImageKindNote(const FirmwareState& state, const std::string& written) {
  const bool image = IsImageFile(written);
  if (image == IsImageFile(state.FirmwarePath)) return std::nullopt;
  return "Note: " + BaseName(state.FirmwarePath) + " leads to " + written + "; that name counts: " +
         (image ? "it is an update image and its checksum is updated" : "it is a flash dump and has no checksum");
}

}  // namespace

ReplacementDone ApplyReplacement(AnalysedFirmware& analysed, const PictureRecord& picture, Placement placement,
                                 const std::vector<uint8_t>& stream, const ReplacementTargets& targets,
                                 bool keep_backup, Files& files, const WriteUnfound& write_unfound) {
  const FirmwareState& state = analysed.state;
  const bool swapped = !targets.working_copy.empty();
  // The bytes the analysis read, after checking that the file still holds
  // them: a replacement lays its stream out by the analysis' offsets, and on
  // any other content they would land on something else.
  WriteTarget target(swapped ? targets.working_copy : targets.firmware, analysed.TakeCheckedBytes(files));

  // Lines that tell what the commit did besides the write, shown after it.
  std::vector<std::string> closing;
  // Counted before the backup adds a link of its own.
  const std::optional<FileStatus> status = files.Status(targets.firmware);
  const uint64_t other_links = status && status->links > 1 ? status->links - 1 : 0;
  FileCommit commit(files);
  std::optional<BackupPlan> backup;
  std::string done_backup, done_backup_name;
  if (keep_backup) {
    backup = PlanBackup(files, targets.firmware, state.Identity.content_hash, state.Identity.size);
    // The file checked above is the original: it is kept as it is, under a
    // second name, instead of writing its bytes once more.
    if (!backup->kept) commit.StageCopyOf(backup->path, targets.firmware);
    const std::optional<FileStatus> typed = files.LinkStatus(state.FirmwarePath);
    const bool through_link = typed && typed->symlink;
    const std::vector<std::string> told = TellBackup(through_link, *backup);
    closing.insert(closing.end(), told.begin(), told.end());
    done_backup = told.back();
    done_backup_name = NameBeside(through_link, backup->path);
  }
  if (other_links > 0)
    closing.push_back("Note: " + BaseName(targets.firmware) + " has " + std::to_string(other_links) +
                      " other hard link(s); they keep the old content");

  ReplacementDone done{{}, FreeSpace{state.FreeSpaceAddr, state.FreeSpaceSize}, {}, {}, {}, done_backup, done_backup_name,
                       backup ? backup->path : "", backup && backup->kept, true};
  done.written = WriteStream(target, stream, placement, picture, done.free_space.Addr);
  RewriteReference(target, placement, picture, done.written, state.FlashSegmentBase, done.free_space, done.log);
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  done.log.push_back("Completed! The old picture is replaced with the new!");
  if (const std::optional<std::string> note = ImageKindNote(state, targets.firmware)) done.log.push_back(*note);
  if (IsImageFile(targets.firmware)) UpdateImageChecksum(target.bytes(), done.log);

  // Before anything is committed: the analysis must find the picture exactly
  // as written, or the player and every later command would read something
  // else there. Only the user can let such a picture through.
  if (const std::optional<std::string> problem = NotFoundAsWritten(
          AnalyseBytes(state, target.bytes()), target.bytes(), picture, done.written, stream)) {
    if (!write_unfound(*problem)) {
      analysed.HoldBytes({});
      throw NotWritten(*problem);
    }
    done.found_as_written = false;
  }

  if (swapped) {
    commit.Stage(targets.working_copy, target.bytes());
    RestoreByteOrder(target.bytes(), done.log);
  }
  const uint64_t committed_hash = ContentHash(target.bytes());
  if (backup) {
    const std::vector<uint8_t> record = BackupRecord(committed_hash, backup->original_size, backup->original_hash);
    if (backup->record_exists)
      commit.Stage(backup->record, record);
    else
      commit.StageNew(backup->record, record, targets.firmware);
  }
  // The firmware file goes last: its rename is the point of commit.
  commit.Stage(targets.firmware, target.bytes());
  commit.Finish();

  if (const std::optional<FileStatus> now = files.Status(targets.firmware)) done.identity = now->identity;
  done.identity.content_hash = committed_hash;
  if (!swapped) done.bytes = std::move(target.bytes());
  done.log.insert(done.log.end(), closing.begin(), closing.end());
  return done;
}

}  // namespace mirvane
