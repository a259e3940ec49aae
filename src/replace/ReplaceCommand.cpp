/*
 * Carries out the replacement from the user's choices to the finished files. Button3Click settles
 * the place and its room, obtains a stream for it, then edits the target's bytes in memory through
 * one WriteTarget, and FileCommit puts the results on disk. The free space and the log lines are
 * held in locals until Finish returns, so an exception before that leaves the state's free space
 * and the window's log without them.
 */
#include "replace/ReplaceCommand.h"

#include <optional>
#include <string>
#include <vector>

#include "app/IoError.h"
#include "app/WorkDir.h"
#include "convert/CheckCustomStream.h"
#include "convert/JpegConversion.h"
#include "replace/DiskFiles.h"
#include "replace/FileCommit.h"
#include "replace/ImageChecksum.h"
#include "replace/RestoreByteOrder.h"
#include "replace/RewriteReference.h"
#include "replace/Room.h"
#include "replace/WriteStream.h"

namespace mirvane {
namespace {

constexpr const char* kMoveQuestion =
    "This image can be moved into unoccupied place in the flash.\rThis can improve picture quality. Do You want to "
    "proceed?";
constexpr const char* kSizeQuestion =
    "This videostream size larger then original!\rReplacing may be harmful. Do You want to proceed?";

// The stream's bytes, which must still be those that were measured.
std::vector<uint8_t> ReadStream(ReplaceFiles& files, const NewStream& stream) {
  std::vector<uint8_t> bytes = files.Read(stream.Path);
  // The stream must run to the end of its file: Start 32 and Length 1000 need exactly 1032 bytes.
  // This also keeps the erase below within the vector.
  if (bytes.size() != static_cast<size_t>(stream.Start) + static_cast<size_t>(stream.Length))
    throw IoError(stream.Path, std::nullopt, "the file changed after it was checked");
  bytes.erase(bytes.begin(), bytes.begin() + stream.Start);
  return bytes;
}

}  // namespace

ReplaceOutcome Button3Click(FirmwareState& state, WindowOps& window, ReplaceFiles& files) {
  // A copy, so the old picture's values stay fixed while state is passed on to be changed.
  const PictureRecord picture = state.Selected();
  const std::string firmware = files.WritablePath(state.FirmwarePath);
  // A byte-swapped firmware is edited through its working copy, and the firmware file's bytes are
  // derived from that at the end.
  const std::string target_path =
      state.ByteSwapped ? files.WritablePath(WorkPath(state.TempDir, work_file::kTmpBin)) : firmware;

  Placement placement = Placement::InPlace;
  int32_t room = RoomInPlace(picture, window.IsChecked(Choice::UseSpareSpace));
  // The question is asked only when CanMove allows the move; declining keeps the room in place.
  if (CanMove(state, picture) && window.AskYesNo(kMoveQuestion, "Move picture?")) {
    placement = Placement::Moved;
    room = MovedRoom(picture, state.FreeSpaceSize);
  }

  const bool jpeg = state.Source.Kind == ReplacementSource::SourceKind::JpegPicture;
  // The room must be settled first because a JPEG is converted to fit it. A ready-made stream has
  // a fixed length, which is compared with the room afterwards.
  const std::optional<NewStream> source =
      jpeg ? ConvertJpeg(state, window, room) : CheckCustomStream(window, state.Source.Path, picture.Kind);
  if (!source) return ReplaceOutcome::NoResult;
  state.ImagePath = source->Path;
  // A stream exactly as long as the room passes without a question.
  if (!jpeg && source->Length > room) {
    window.AppendLog("This video larger then free space in the flash...");
    if (!window.AskYesNo(kSizeQuestion, "Confirmation")) return ReplaceOutcome::NoResult;
    window.AppendLog("Continue to replace on you own risk!");
  }

  window.AppendLog("Replacing the picture...");
  const std::vector<uint8_t> stream = ReadStream(files, *source);
  WriteTarget target(target_path, files.Read(target_path));
  // RewriteReference works on this copy; state takes the values over only after the commit.
  FreeSpace free_space{state.FreeSpaceAddr, state.FreeSpaceSize};
  std::vector<std::string> log;
  const StreamWritten written = WriteStream(target, stream, placement, picture, free_space.Addr);
  RewriteReference(target, placement, picture, written, state.FlashSegmentBase, free_space, log);
  log.push_back("Completed! The old picture is replaced with the new!");
  // Must follow the stream and pointer writes, whose bytes the sum covers. Swapping pairs later
  // does not upset it: a byte sum ignores order, and the two checksum bytes of an even-length
  // image are equal.
  if (IsImageFile(state.FirmwarePath)) UpdateImageChecksum(target.bytes(), log);

  // The firmware file goes last: its rename is the point of commit.
  FileCommit commit(files);
  // Stage writes the bytes at once, so the same buffer can be swapped in place for the second
  // file.
  commit.Stage(target_path, target.bytes());
  if (state.ByteSwapped) {
    RestoreByteOrder(target.bytes(), log);
    commit.Stage(firmware, target.bytes());
  }
  commit.Finish();

  // Reached only when Finish did not throw, so these values match the files on disk.
  state.FreeSpaceAddr = free_space.Addr;
  state.FreeSpaceSize = free_space.Size;
  for (const std::string& line : log) window.AppendLog(line);
  window.AppendLog("All operations completed successfully!");
  window.ShowMessage("Completed! Old picture is replaced with the new!", "Completed!", MessageIcon::Information);
  return ReplaceOutcome::Replaced;
}

ReplaceOutcome Button3Click(FirmwareState& state, WindowOps& window) {
  DiskFiles files;
  return Button3Click(state, window, files);
}

}  // namespace mirvane
