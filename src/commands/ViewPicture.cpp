#include "commands/ViewPicture.h"

#include "commands/SelectedStream.h"
#include "convert/JpegConversion.h"
#include "convert/PictureShape.h"
#include "export/TgaDecoder.h"
#include "export/TgaPreview.h"
#include "platform/Paths.h"
#include "platform/WorkDir.h"

namespace mirvane {

void ShowAtDisplayAspect(PreviewPicture& preview, int aspect_code) {
  preview.display_height = preview.height;
  preview.display_width = ShownWidth(preview.height, DisplayAspectOf(aspect_code, preview.width, preview.height));
  preview.outer_width = preview.display_width;
  preview.outer_height = preview.display_height + 24;
}

void ViewPicture(Session& session, FrontEnd& ui) {
  const PictureRecord& picture = session.Selected();
  Files& files = session.files;
  std::optional<PreviewPicture> preview =
      DecodePreview(session.runner, files, ui, picture.Kind, ExtractSelectedStream(session),
                    JoinPath(session.work_dir, DecoderInputName(picture.Kind)),
                    JoinPath(session.work_dir, work_file::kTga), session.selected + 1);
  if (!preview) {
    ui.ShowMessage(kTgaLoadError, "Error!", MessageIcon::Error);
    return;
  }
  ShowAtDisplayAspect(*preview, picture.Kind == StreamKind::Mpeg2
                                    ? OriginalAspectCode(session.analysed.CheckedBytes(files), picture)
                                    : 2);
  ui.ShowPreview(*preview);
}

void OpenInVideoPlayer(Session& session, FrontEnd& ui) {
  const PictureRecord& picture = session.Selected();
  const std::string stream =
      JoinPath(session.work_dir, picture.Kind == StreamKind::Mpeg2 ? work_file::kPlayM2v : work_file::kPlayM4v);
  session.files.Write(stream, ExtractSelectedStream(session));
  ui.OpenWithDesktop(stream);
}

}  // namespace mirvane
