#include "commands/SavePictureAsTga.h"

#include <optional>

#include "commands/OutputFile.h"
#include "commands/SelectedStream.h"
#include "export/ExportName.h"
#include "export/TgaDecoder.h"
#include "platform/Paths.h"
#include "platform/RemovedAtEnd.h"
#include "platform/WorkDir.h"

namespace mirvane {
namespace {

// The selected picture's stream extracted into the work directory for its
// decoder, and the picture the decoder makes of it there; both go with the
// object, whichever way the command ends.
class DecoderFiles {
 public:
  explicit DecoderFiles(Session& session)
      : stream(JoinPath(session.work_dir, DecoderInputName(session.Selected().Kind))),
        tga(JoinPath(session.work_dir, work_file::kTgaTga)),
        removed_(session.files, {stream, tga}) {
    // A picture left by an earlier View must not pass for this one's when
    // the decoder writes nothing.
    session.files.Remove(tga);
    session.files.Write(stream, ExtractSelectedStream(session));
  }
  const std::string stream;
  const std::string tga;

 private:
  RemovedAtEnd removed_;
};

// Decodes the picture and writes it to `output`, a name its caller has
// checked (CheckOutputFile) before, so that no decoder runs for a refused
// name.
bool DecodeAndSave(Session& session, FrontEnd& ui, const DecoderFiles& work, const std::string& output) {
  Files& files = session.files;
  DecodeToTga(session.runner, ui, session.Selected().Kind, work.stream, JoinPath(session.work_dir, work_file::kTga));
  if (!files.Status(work.tga)) {
    ui.ShowMessage(kTgaSaveError, "Error!", MessageIcon::Error);
    return false;
  }
  files.WriteOutput(output, files.Read(work.tga));
  ui.Log("Original TGA picture #" + std::to_string(session.selected + 1) + " saved.");
  return true;
}

// The names the command may write: `base` (a base that names a directory was
// meant as one: refused as such) and the picture `base` + ".tga".
void CheckTgaOutput(Session& session, const std::string& base) {
  CheckOutputFile(session.files, base, session.firmware.FirmwarePath);
  CheckOutputFile(session.files, base + ".tga", session.firmware.FirmwarePath);
}

}  // namespace

bool SavePictureAsTga(Session& session, FrontEnd& ui, const std::string& base) {
  CheckTgaOutput(session, base);
  const DecoderFiles work(session);
  return DecodeAndSave(session, ui, work, base + ".tga");
}

std::optional<std::string> AskAndSavePictureAsTga(Session& session, FrontEnd& ui) {
  const DecoderFiles work(session);
  const auto base = ui.ShowSaveDialog(Dialog::SaveTga, kTgaFilter,
                                          ExportBaseName(session.firmware.FirmwareName, session.selected + 1));
  if (!base) return std::nullopt;
  CheckTgaOutput(session, *base);
  if (!DecodeAndSave(session, ui, work, *base + ".tga")) return std::nullopt;
  return base;
}

}  // namespace mirvane
