#include "commands/ViewPicture.h"

#include "export/StreamExtraction.h"
#include "export/TgaDecoder.h"
#include "export/TgaPreview.h"
#include "platform/Paths.h"
#include "platform/RemovedAtEnd.h"
#include "platform/WorkDir.h"

namespace mirvane {

void ViewPicture(const Session& session, Window& window) {
  const FirmwareState& state = session.firmware;
  const PictureRecord& picture = session.Selected();
  Files& files = session.files;
  const FirmwareImage firmware(state.FirmwarePath, files.Read(state.FirmwarePath));
  if (picture.Kind != StreamKind::Mpeg2) {
    const std::string m4v = JoinPath(session.work_dir, work_file::kMpegM4v);
    files.Write(m4v, ExtractMpeg4Stream(picture, state.ByteSwapped, firmware));
    window.OpenWithDesktop(m4v);
    return;
  }

  const std::string m2v = JoinPath(session.work_dir, work_file::kMpegM2v);
  const std::string tga = JoinPath(session.work_dir, work_file::kTgaTga);
  // A picture left by an earlier View must not pass for this one's when the
  // decoder writes nothing.
  files.Remove(tga);
  RemovedAtEnd working_files(files, {m2v, tga});
  files.Write(m2v, ExtractMpeg2Stream(picture, state.ByteSwapped, firmware));
  DecodeToTga(session.runner, window, m2v, JoinPath(session.work_dir, work_file::kTga));

  if (auto preview = LoadTgaPreview(tga, session.selected + 1))
    window.ShowPreview(*preview);
  else
    window.ShowMessage(kTgaLoadError, "Error!", MessageIcon::Error);
}

}  // namespace mirvane
