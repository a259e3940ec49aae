#include "commands/SavePictureStream.h"

#include "commands/OutputFile.h"
#include "export/ExportName.h"
#include "export/StreamExtraction.h"

namespace mirvane {

bool SavePictureStream(const Session& session, Window& window) {
  const FirmwareState& state = session.firmware;
  const PictureRecord& picture = session.Selected();
  const FirmwareImage firmware(state.FirmwarePath, session.files.Read(state.FirmwarePath));
  const bool mpeg2 = picture.Kind == StreamKind::Mpeg2;
  const auto path = window.ShowSaveDialog(Dialog::SaveVideo, mpeg2 ? kMpeg2VideoFilter : kMpeg4VideoFilter,
                                          ExportBaseName(state.FirmwareName, session.selected + 1) +
                                              (mpeg2 ? ".m2v" : ".m4v"));
  if (!path) return false;
  CheckOutputFile(session.files, *path, state.FirmwarePath);
  session.files.Write(*path, ExtractStream(picture, state.ByteSwapped, firmware));
  window.Log("Original videostream #" + std::to_string(session.selected + 1) + " saved.");
  return true;
}

}  // namespace mirvane
