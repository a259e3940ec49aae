#include "commands/RestoreFirmware.h"

#include "commands/OpenFirmware.h"
#include "platform/Paths.h"
#include "replace/RestoreOriginal.h"

namespace mirvane {

RestoreOutcome RestoreOriginalFirmware(Session& session, FrontEnd& ui) {
  Files& files = session.files;
  const std::string path = session.firmware.FirmwarePath;
  const std::string real = files.WritablePath(path);
  const std::unique_ptr<FileLock> lock = files.Lock(real);
  files.RemoveLeftovers(real);
  session.analysed.CheckedBytes(files);

  const std::optional<BackupPlan> original = FindOriginal(files, real, session.firmware.Identity.content_hash);
  if (!original) {
    const std::string error = "No original of " + BaseName(path) +
                              " is kept beside it (a backup that a replacement of this very file made). Nothing "
                              "was restored.";
    ui.ShowMessage(error, "ERROR!", MessageIcon::Error);
    ui.Log("ERROR! " + error);
    return RestoreOutcome::NoResult;
  }
  const std::string backup_name = original->path;
  if (!ui.Ask(Question::RestoreOriginal, "The original: " + backup_name)) {
    ui.Log("Nothing was written.");
    return RestoreOutcome::NoResult;
  }
  ui.Log("Restoring the original firmware from " + BaseName(backup_name) + "...");
  RestoreOriginal(files, real, *original);
  const std::string done = "The original firmware is back in place of " + BaseName(path) + ", from " +
                           BaseName(backup_name) + " (which stays kept).";
  ui.Log(done);
  AnalyseAfterWrite(session, ui);
  ui.ShowMessage(done, "Completed!", MessageIcon::Information);
  return RestoreOutcome::Restored;
}

}  // namespace mirvane
