#include "commands/SavePictureStream.h"

#include "commands/OutputFile.h"
#include "commands/SelectedStream.h"
#include "export/ExportName.h"

namespace mirvane {
namespace {

// Writes the stream to `output`, a name its caller has checked
// (CheckOutputFile).
void SaveStream(Session& session, FrontEnd& ui, const std::string& output, const std::vector<uint8_t>& stream) {
  session.files.WriteOutput(output, stream);
  ui.Log("Original videostream #" + std::to_string(session.selected + 1) + " saved.");
}

}  // namespace

void SavePictureStream(Session& session, FrontEnd& ui, const std::string& output) {
  // Checked before the stream is read: a refused name reads nothing.
  CheckOutputFile(session.files, output, session.firmware.FirmwarePath);
  SaveStream(session, ui, output, ExtractSelectedStream(session));
}

std::optional<std::string> AskAndSavePictureStream(Session& session, FrontEnd& ui) {
  const std::vector<uint8_t> stream = ExtractSelectedStream(session);
  const bool mpeg2 = session.Selected().Kind == StreamKind::Mpeg2;
  const auto path = ui.ShowSaveDialog(Dialog::SaveVideo, mpeg2 ? kMpeg2VideoFilter : kMpeg4VideoFilter,
                                          ExportBaseName(session.firmware.FirmwareName, session.selected + 1) +
                                              (mpeg2 ? ".m2v" : ".m4v"));
  if (!path) return std::nullopt;
  CheckOutputFile(session.files, *path, session.firmware.FirmwarePath);
  SaveStream(session, ui, *path, stream);
  return path;
}

}  // namespace mirvane
