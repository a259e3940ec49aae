/*
 * Extracts the selected picture's stream to a work file, then either decodes it for a preview or
 * hands it to the desktop to play.
 */
#include "export/ViewCommand.h"

#include "app/WorkDir.h"
#include "export/RemovedAtEnd.h"
#include "export/StreamExtraction.h"
#include "export/TgaDecoder.h"
#include "export/TgaPreview.h"

namespace mirvane {

void View1Click(const FirmwareState& state, WindowOps& window) {
  const FirmwareImage firmware = ReadChosenFirmware(state);
  const StreamKind kind = state.Selected().Kind;
  const std::string stream = WorkPath(state.TempDir, DecoderInputName(kind));
  const std::string tga = WorkPath(state.TempDir, work_file::kTgaTga);
  // A picture left by an earlier View must not pass for this one's when the
  // decoder writes nothing.
  RemoveIfExists(tga);
  RemovedAtEnd working_files({stream, tga});
  ExtractSelectedStream(state, firmware, stream);
  // The decoder adds ".tga" to this base, so the result must land on the path in tga. Its return
  // value is not used: whether the picture loads decides between preview and error.
  DecodeToTga(state, window, kind, stream, WorkPath(state.TempDir, work_file::kTga));

  if (auto picture = LoadTgaPreview(tga, state.SelectedPicture + 1))
    window.ShowPreview(*picture);
  else
    window.ShowMessage(kTgaLoadError, "Error!", MessageIcon::Error);
}

void OpenInVideoPlayer(const FirmwareState& state, WindowOps& window) {
  const FirmwareImage firmware = ReadChosenFirmware(state);
  const bool mpeg2 = state.Selected().Kind == StreamKind::Mpeg2;
  const std::string stream = WorkPath(state.TempDir, mpeg2 ? work_file::kPlayM2v : work_file::kPlayM4v);
  // This work file is not removed on return, as the player may still be reading it then.
  ExtractSelectedStream(state, firmware, stream);
  window.OpenWithDesktop(stream);
}

}  // namespace mirvane
