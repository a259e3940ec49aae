/*
 * Writes the selected picture's stream, as extracted from the firmware, to a file named by a
 * dialog or by the caller. Both ways end in SaveStream, which logs only after the write has
 * succeeded.
 */
#include "commands/SavePictureStream.h"

#include "commands/OutputFile.h"
#include "commands/SelectedStream.h"
#include "export/ExportName.h"

namespace mirvane {
namespace {

void SaveStream(Session& session, Window& window, const std::string& output, const std::vector<uint8_t>& stream) {
  WriteOutputFile(session.files, output, session.firmware.FirmwarePath, stream);
  window.Log("Original videostream #" + std::to_string(session.selected + 1) + " saved.");
}

}  // namespace

bool SavePictureStream(Session& session, Window& window) {
  // Read before the dialog: a firmware that cannot be read asks for no name.
  const std::vector<uint8_t> stream = ExtractSelectedStream(session);
  const bool mpeg2 = session.Selected().Kind == StreamKind::Mpeg2;
  const auto path = window.ShowSaveDialog(Dialog::SaveVideo, mpeg2 ? kMpeg2VideoFilter : kMpeg4VideoFilter,
                                          ExportBaseName(session.firmware.FirmwareName, session.selected + 1) +
                                              (mpeg2 ? ".m2v" : ".m4v"));
  if (!path) return false;
  // Saves the bytes read before the dialog; the firmware is not read again after the name is
  // chosen.
  SaveStream(session, window, *path, stream);
  return true;
}

void WritePictureStream(Session& session, Window& window, const std::string& output) {
  // Comes before the extraction, so a refused output name ends the command without the firmware
  // being read.
  CheckOutputFile(session.files, output, session.firmware.FirmwarePath);
  SaveStream(session, window, output, ExtractSelectedStream(session));
}

}  // namespace mirvane
