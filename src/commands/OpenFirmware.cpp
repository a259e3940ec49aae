#include "commands/OpenFirmware.h"

#include "commands/Presentation.h"
#include "commands/SourceFit.h"
#include "firmware/AnalyseFirmware.h"
#include "firmware/FirmwareImage.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "replace/KeptOriginal.h"

namespace mirvane {

void AnalyseIntoSession(Session& session, FrontEnd& ui, AnalysisListener& listener, const std::string& path) {
  session.analysed.ForgetBytes();
  try {
    session.analysed.HoldBytes(
        AnalyseFirmware(session.firmware, listener, session.files, path, session.work_dir, session.may_replace)
            .TakeBytes());
  } catch (const FirmwareFormatError& e) {
    ForgetAnalysis(session, ui);
    throw e.WithSummary(BaseName(path) + " does not look like a DVD-player firmware: " + e.PlainReason() + ".");
  } catch (...) {
    // A failed read or a cancel: what the grid shows so far is not the file's.
    ForgetAnalysis(session, ui);
    throw;
  }
  // Told in the list only: the analysis' own log stays as it is.
  session.original = FindKeptOriginal(session.files, session.firmware, session.original);
  session.old_copies = session.original ? OldCopies(session.firmware, session.original->state) : OldCopyMarks{};
  ShowAnalysisDone(ui, session);
}

void AnalyseAfterWrite(Session& session, FrontEnd& ui) {
  const std::string path = session.firmware.FirmwarePath;
  UncancelledPresenter presenter(ui);
  AnalyseIntoSession(session, ui, presenter, path);
}

void OpenFirmware(Session& session, FrontEnd& ui, const std::string& path) {
  // A replacement chosen for another firmware's picture is not carried over.
  if (session.image_opened && !session.firmware.FirmwarePath.empty() && path != session.firmware.FirmwarePath)
    ForgetReplacement(session, ui);
  ui.SetEnabled(Control::PictureGrid, false);
  ui.Idle();
  AnalysisPresenter presenter(ui);
  AnalyseIntoSession(session, ui, presenter, path);
}

std::optional<std::string> AskAndOpenFirmware(Session& session, FrontEnd& ui) {
  const std::optional<std::string> path = ui.ShowOpenDialog(Dialog::OpenFirmware, kFirmwareFilter);
  if (!path) {
    ui.SetEnabled(Control::OpenImageButton, session.firmware.PicturesFound);
    return std::nullopt;
  }
  OpenFirmware(session, ui, *path);
  return path;
}

}  // namespace mirvane
