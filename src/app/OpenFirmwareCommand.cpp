/*
 * Asks for a firmware path and analyses it with the picture grid disabled; an IoError also
 * disables the replace and open-image controls.
 */
#include "app/OpenFirmwareCommand.h"

#include "app/IoError.h"
#include "firmware/AnalyseFirmware.h"

namespace mirvane {

void Button2Click(FirmwareState& state, WindowOps& window) {
  std::optional<std::string> path = window.ShowOpenDialog(Dialog::OpenFirmware, kFirmwareFilter);
  if (!path) {
    window.SetEnabled(Control::OpenImageButton, state.PicturesFound);
    return;
  }
  window.SetEnabled(Control::PictureGrid, false);
  window.RepaintNow();
  try {
    AnalyseFirmware(state, window, *path);
  } catch (const IoError&) {
    state.PicturesFound = false;
    ChangeStat(window, false);
    window.SetEnabled(Control::OpenImageButton, false);
    // Passed on, because the caller is the one that reports it.
    throw;
  }
}

}  // namespace mirvane
