#include "commands/ViewPicture.h"

#include "commands/SelectedStream.h"
#include "export/TgaDecoder.h"
#include "export/TgaPreview.h"
#include "platform/Paths.h"
#include "platform/RemovedAtEnd.h"
#include "platform/WorkDir.h"

namespace mirvane {

void ViewPicture(Session& session, Window& window) {
  const PictureRecord& picture = session.Selected();
  Files& files = session.files;
  const std::string stream = JoinPath(session.work_dir, DecoderInputName(picture.Kind));
  const std::string tga = JoinPath(session.work_dir, work_file::kTgaTga);
  // A picture left by an earlier View must not pass for this one's when the
  // decoder writes nothing.
  files.Remove(tga);
  RemovedAtEnd working_files(files, {stream, tga});
  files.Write(stream, ExtractSelectedStream(session));
  DecodeToTga(session.runner, window, picture.Kind, stream, JoinPath(session.work_dir, work_file::kTga));

  if (auto preview = LoadTgaPreview(tga, session.selected + 1))
    window.ShowPreview(*preview);
  else
    window.ShowMessage(kTgaLoadError, "Error!", MessageIcon::Error);
}

void OpenInVideoPlayer(Session& session, Window& window) {
  const PictureRecord& picture = session.Selected();
  const std::string stream =
      JoinPath(session.work_dir, picture.Kind == StreamKind::Mpeg2 ? work_file::kPlayM2v : work_file::kPlayM4v);
  session.files.Write(stream, ExtractSelectedStream(session));
  window.OpenWithDesktop(stream);
}

}  // namespace mirvane
