/*
 * Saves the selected picture's stream under a name the user confirms, one test of Kind steering
 * the filter, the extension and the extraction alike.
 */
#include "export/SaveVideoCommand.h"

#include "export/ExportName.h"
#include "export/StreamExtraction.h"

namespace mirvane {

bool Savevideo1Click(FirmwareState& state, WindowOps& window) {
  const FirmwareImage firmware = ReadChosenFirmware(state);
  const bool mpeg2 = state.Selected().Kind == StreamKind::Mpeg2;
  const auto path = window.ShowSaveDialog(Dialog::SaveVideo, mpeg2 ? kMpeg2VideoFilter : kMpeg4VideoFilter,
                                          ExportBaseName(state) + (mpeg2 ? ".m2v" : ".m4v"));
  if (!path) return false;
  // Set before the extraction, so LastPath keeps the new name even when the extraction throws.
  state.LastPath = *path;
  if (mpeg2)
    ExtractMpeg2Stream(state, firmware, *path);
  else
    ExtractMpeg4Stream(state, firmware, *path);
  window.AppendLog("Original videostream #" + std::to_string(state.SelectedPicture + 1) + " saved.");
  return true;
}

}  // namespace mirvane
