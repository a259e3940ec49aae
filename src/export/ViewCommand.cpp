#include "export/ViewCommand.h"

#include "app/WorkDir.h"
#include "export/StreamExtraction.h"
#include "export/TgaDecoder.h"
#include "export/TgaPreview.h"
#include "export/RemovedAtEnd.h"

namespace mirvane {

void View1Click(const FirmwareState& state, WindowOps& window) {
  const FirmwareImage firmware = ReadChosenFirmware(state);
  if (state.Selected().Kind != StreamKind::Mpeg2) {
    const std::string m4v = WorkPath(state.TempDir, work_file::kMpegM4v);
    ExtractMpeg4Stream(state, firmware, m4v);
    window.OpenWithDesktop(m4v);
    return;
  }

  const std::string m2v = WorkPath(state.TempDir, work_file::kMpegM2v);
  const std::string tga = WorkPath(state.TempDir, work_file::kTgaTga);
  // A picture left by an earlier View must not pass for this one's when the
  // decoder writes nothing.
  RemoveIfExists(tga);
  RemovedAtEnd working_files({m2v, tga});
  ExtractMpeg2Stream(state, firmware, m2v);
  DecodeToTga(state, window, m2v, WorkPath(state.TempDir, work_file::kTga));

  if (auto picture = LoadTgaPreview(tga, state.SelectedPicture + 1))
    window.ShowPreview(*picture);
  else
    window.ShowMessage(kTgaLoadError, "Error!", MessageIcon::Error);
}

}  // namespace mirvane
