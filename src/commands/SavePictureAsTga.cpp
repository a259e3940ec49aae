#include "commands/SavePictureAsTga.h"

#include <optional>

#include "commands/OutputFile.h"
#include "export/ExportName.h"
#include "export/StreamExtraction.h"
#include "export/TgaDecoder.h"
#include "platform/Cancellation.h"
#include "platform/Paths.h"
#include "platform/RemovedAtEnd.h"
#include "platform/WorkDir.h"

namespace mirvane {

bool SavePictureAsTga(const Session& session, Window& window) {
  const FirmwareState& state = session.firmware;
  const PictureRecord& picture = session.Selected();
  Files& files = session.files;
  const std::string stream = JoinPath(session.work_dir, DecoderInputName(picture.Kind));
  RemovedAtEnd working_file(files, {stream});
  const FirmwareImage firmware(state.FirmwarePath, files.Read(state.FirmwarePath));
  files.Write(stream, ExtractStream(picture, state.ByteSwapped, firmware));

  const auto path = window.ShowSaveDialog(Dialog::SaveTga, kTgaFilter,
                                          ExportBaseName(state.FirmwareName, session.selected + 1));
  if (!path) return false;
  // The decoder leaves an existing file alone when it cannot decode, so only
  // a file that changed is a picture written now.
  const std::string tga = *path + ".tga";
  CheckOutputFile(files, *path, state.FirmwarePath);
  CheckOutputFile(files, tga, state.FirmwarePath);
  const std::optional<FileStatus> before = files.Status(tga);
  try {
    DecodeToTga(session.runner, window, picture.Kind, stream, *path);
  } catch (const Cancelled&) {
    // A picture the decoder began is not a picture: it goes.
    const std::optional<FileStatus> now = files.Status(tga);
    if (now && (!before || before->identity != now->identity)) files.Remove(tga);
    throw;
  }
  const std::optional<FileStatus> after = files.Status(tga);
  if (!after || (before && before->identity == after->identity)) {
    window.ShowMessage(kTgaSaveError, "Error!", MessageIcon::Error);
    return false;
  }
  window.Log("Original TGA picture #" + std::to_string(session.selected + 1) + " saved.");
  return true;
}

}  // namespace mirvane
