#include "replace/ApplyReplacement.h"

#include "replace/FileCommit.h"
#include "replace/ImageChecksum.h"
#include "replace/RestoreByteOrder.h"
#include "replace/WriteStream.h"
#include "replace/WriteTarget.h"

namespace mirvane {

ReplacementDone ApplyReplacement(const FirmwareState& state, const PictureRecord& picture, Placement placement,
                                 const std::vector<uint8_t>& stream, const ReplacementTargets& targets, Files& files) {
  const bool swapped = !targets.working_copy.empty();
  const std::string& target_path = swapped ? targets.working_copy : targets.firmware;
  WriteTarget target(target_path, files.Read(target_path));
  ReplacementDone done{{}, FreeSpace{state.FreeSpaceAddr, state.FreeSpaceSize}};
  const StreamWritten written = WriteStream(target, stream, placement, picture, done.free_space.Addr);
  RewriteReference(target, placement, picture, written, state.FlashSegmentBase, done.free_space, done.log);
  done.log.push_back("Completed! The old picture is replaced with the new!");
  if (IsImageFile(state.FirmwarePath)) UpdateImageChecksum(target.bytes(), done.log);

  // The firmware file goes last: its rename is the point of commit.
  FileCommit commit(files);
  commit.Stage(target_path, target.bytes());
  if (swapped) {
    RestoreByteOrder(target.bytes(), done.log);
    commit.Stage(targets.firmware, target.bytes());
  }
  commit.Finish();
  return done;
}

}  // namespace mirvane
