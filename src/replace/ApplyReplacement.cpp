#include "replace/ApplyReplacement.h"

#include "platform/ContentHash.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "replace/FileCommit.h"
#include "replace/ImageChecksum.h"
#include "replace/RestoreByteOrder.h"
#include "replace/WriteStream.h"
#include "replace/WriteTarget.h"

namespace mirvane {
namespace {

IoError NotTheAnalysedFile(const std::string& path) {
  return IoError(path, std::nullopt,
                 "is no longer the file that was analysed (it was changed or replaced since); nothing was "
                 "written: open it again");
}

// The firmware file's bytes, after checking that it is the file analysed:
// a replacement lays its stream out by the analysis' offsets, and on any other
// content they would land on something else.
std::vector<uint8_t> ReadAnalysedFirmware(const FirmwareState& state, const std::string& path, Files& files,
                                          FileStatus& status) {
  const std::optional<FileStatus> before = files.Status(path);
  FileIdentity now = before ? before->identity : FileIdentity{};
  std::vector<uint8_t> bytes = files.ReadHashed(path, now.content_hash);
  if (!before || now != state.Identity || static_cast<int64_t>(bytes.size()) != now.size)
    throw NotTheAnalysedFile(path);
  status = *before;
  return bytes;
}

// The same check without reading the bytes into memory: the file's hash
// against the one of the bytes the analysis read.
void CheckAnalysedFirmware(const FirmwareState& state, const std::string& path, Files& files, FileStatus& status) {
  const std::optional<FileStatus> before = files.Status(path);
  FileIdentity now = before ? before->identity : FileIdentity{};
  // A file of another size or time is another file: no need to read it.
  if (before && now.size == state.Identity.size && now.modified_ns == state.Identity.modified_ns)
    now.content_hash = files.HashOf(path);
  if (!before || now != state.Identity)
    throw NotTheAnalysedFile(path);
  status = *before;
}

}  // namespace

std::string BackupName(const std::string& firmware) { return firmware + ".orig"; }

ReplacementDone ApplyReplacement(const FirmwareState& state, const PictureRecord& picture, Placement placement,
                                 const std::vector<uint8_t>& stream, const ReplacementTargets& targets,
                                 bool keep_backup, Files& files, std::vector<uint8_t> analysed) {
  const bool swapped = !targets.working_copy.empty();
  FileStatus status;
  std::vector<uint8_t> original;
  if (analysed.empty())
    original = ReadAnalysedFirmware(state, targets.firmware, files, status);
  else
    CheckAnalysedFirmware(state, targets.firmware, files, status);

  // Lines that tell what the commit did besides the write, shown after it.
  std::vector<std::string> closing;
  FileCommit commit(files);
  const std::string backup = BackupName(targets.firmware);
  if (keep_backup && !files.Status(backup)) {
    // The file checked above is the original: it is kept as it is, under a
    // second name, instead of writing its bytes once more.
    commit.StageCopyOf(backup, targets.firmware);
    closing.push_back("The original firmware is kept as " + BaseName(backup));
  }
  if (status.links > 1)
    closing.push_back("Note: " + BaseName(targets.firmware) + " has " + std::to_string(status.links - 1) +
                      " other hard link(s); they keep the old content");

  const std::string& target_path = swapped ? targets.working_copy : targets.firmware;
  if (swapped) std::vector<uint8_t>().swap(original);
  // The analysed bytes are those of the working copy of a byte-swapped
  // firmware: it was written from them into the private work directory.
  WriteTarget target(target_path, !analysed.empty() ? std::move(analysed)
                                  : swapped         ? files.Read(target_path)
                                                    : std::move(original));
  ReplacementDone done{{}, FreeSpace{state.FreeSpaceAddr, state.FreeSpaceSize}, {}, {}, {}};
  done.written = WriteStream(target, stream, placement, picture, done.free_space.Addr);
  RewriteReference(target, placement, picture, done.written, state.FlashSegmentBase, done.free_space, done.log);
  done.log.push_back("Completed! The old picture is replaced with the new!");
  if (IsImageFile(state.FirmwarePath)) UpdateImageChecksum(target.bytes(), done.log);

  // The firmware file goes last: its rename is the point of commit.
  commit.Stage(target_path, target.bytes());
  if (swapped) {
    RestoreByteOrder(target.bytes(), done.log);
    commit.Stage(targets.firmware, target.bytes());
  }
  commit.Finish();

  if (const std::optional<FileStatus> now = files.Status(targets.firmware)) done.identity = now->identity;
  done.identity.content_hash = ContentHash(target.bytes());
  if (!swapped) done.bytes = std::move(target.bytes());
  done.log.insert(done.log.end(), closing.begin(), closing.end());
  return done;
}

}  // namespace mirvane
