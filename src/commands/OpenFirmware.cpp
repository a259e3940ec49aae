#include "commands/OpenFirmware.h"

#include "commands/Presentation.h"
#include "firmware/AnalyseFirmware.h"
#include "platform/IoError.h"

namespace mirvane {

void OpenFirmware(Session& session, Window& window) {
  const std::optional<std::string> path = window.ShowOpenDialog(Dialog::OpenFirmware, kFirmwareFilter);
  if (!path) {
    window.SetEnabled(Control::OpenImageButton, session.firmware.PicturesFound);
    return;
  }
  window.SetEnabled(Control::PictureGrid, false);
  window.Idle();
  AnalysisPresenter presenter(window);
  session.analysed_bytes.clear();
  try {
    session.analysed_bytes =
        AnalyseFirmware(session.firmware, presenter, session.files, *path, session.work_dir).TakeBytes();
  } catch (const IoError&) {
    session.firmware.PicturesFound = false;
    ShowAnalysisFailed(window);
    throw;
  }
  ShowAnalysisDone(window, session);
}

}  // namespace mirvane
