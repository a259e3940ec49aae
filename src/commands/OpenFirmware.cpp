#include "commands/OpenFirmware.h"

#include "commands/Presentation.h"
#include "commands/SourceFit.h"
#include "firmware/AnalyseFirmware.h"
#include "firmware/FirmwareImage.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "replace/KeptOriginal.h"

namespace mirvane {

void AnalyseIntoSession(Session& session, Window& window, AnalysisListener& listener, const std::string& path) {
  session.analysed.ForgetBytes();
  try {
    session.analysed.HoldBytes(
        AnalyseFirmware(session.firmware, listener, session.files, path, session.work_dir, session.may_replace)
            .TakeBytes());
  } catch (const FirmwareFormatError& e) {
    ForgetAnalysis(session, window);
    throw e.WithSummary(BaseName(path) + " does not look like a DVD-player firmware: " + e.PlainReason() + ".");
  } catch (...) {
    // A failed read or a cancel: what the grid shows so far is not the file's.
    ForgetAnalysis(session, window);
    throw;
  }
  // Told in the list only: the analysis' own log stays as it is.
  session.original = FindKeptOriginal(session.files, session.firmware, session.original);
  session.old_copies = session.original ? OldCopies(session.firmware, session.original->state) : OldCopyMarks{};
  ShowAnalysisDone(window, session);
}

void AnalyseAfterWrite(Session& session, Window& window) {
  const std::string path = session.firmware.FirmwarePath;
  UncancelledPresenter presenter(window);
  AnalyseIntoSession(session, window, presenter, path);
}

void OpenFirmware(Session& session, Window& window, const std::string& path) {
  // A replacement chosen for another firmware's picture is not carried over.
  if (session.image_opened && !session.firmware.FirmwarePath.empty() && path != session.firmware.FirmwarePath)
    ForgetReplacement(session, window);
  window.SetEnabled(Control::PictureGrid, false);
  window.Idle();
  AnalysisPresenter presenter(window);
  AnalyseIntoSession(session, window, presenter, path);
}

std::optional<std::string> AskAndOpenFirmware(Session& session, Window& window) {
  const std::optional<std::string> path = window.ShowOpenDialog(Dialog::OpenFirmware, kFirmwareFilter);
  if (!path) {
    window.SetEnabled(Control::OpenImageButton, session.firmware.PicturesFound);
    return std::nullopt;
  }
  OpenFirmware(session, window, *path);
  return path;
}

}  // namespace mirvane
