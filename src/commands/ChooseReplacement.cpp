/*
 * Checks a file offered as the replacement picture and, if it passes, makes it the session's
 * source. The name's extension alone decides between a JPEG, whose header is then read, and a
 * ready-made stream. Every refusal returns before the session is touched, so an earlier choice
 * survives a failed one.
 */
#include "commands/ChooseReplacement.h"

#include "commands/Presentation.h"
#include "commands/SourceFile.h"
#include "convert/ReadJpegSize.h"
#include "platform/Paths.h"

namespace mirvane {

bool ChooseReplacement(Session& session, FrontEnd& ui, const std::string& path) {
  // The firmware's size is passed as the measure for the source file, so a firmware must have been
  // analysed first.
  if (const std::optional<std::string> refused = CheckSourceFile(session.files, path, session.firmware.Identity.size)) {
    ui.ShowMessage(*refused, "ERROR!", MessageIcon::Error);
    ui.Log("ERROR! " + *refused);
    return false;
  }

  const std::string extension = AsciiUpper(Extension(path));
  // Built locally and moved into the session only at the end, past the last refusal.
  ReplacementSource source{path};
  std::string prefix;
  if (extension != ".JPG" && extension != ".JPEG") {
    source.Kind = ReplacementSource::SourceKind::CustomStream;
    prefix = "MPEG file: ";
    ui.Log("Custom MPEG file opened.");
  } else {
    const JpegSize size = ReadJpegSize(path);
    // Tested before Valid so that an unsupported kind gets its own message instead of being called
    // corrupted.
    if (size.Unsupported) {
      ui.ShowMessage(BaseName(path) + ": this kind of JPEG is not supported (lossless or arithmetic-coded)!",
                         "ERROR!", MessageIcon::Error);
      return false;
    }
    if (!size.Valid) {
      ui.Log("ERROR! " + BaseName(path) + " is not taken: its JPEG header cannot be read.");
      ui.ShowMessage("JPEG file corrupted!", "ERROR!", MessageIcon::Error);
      return false;
    }
    // The converter decodes the whole picture into memory before scaling it
    // down: a header that declares a giant picture would cost seconds and
    // gigabytes before anything could fail.
    if (size.Width > kMaxJpegSide || size.Height > kMaxJpegSide) {
      // One side over the limit is enough: 16384x16384 passes, 16385x100 is refused.
      const std::string error = "The JPEG picture is " + std::to_string(size.Width) + "x" +
                                std::to_string(size.Height) + "; at most " + std::to_string(kMaxJpegSide) + "x" +
                                std::to_string(kMaxJpegSide) + " can be converted!";
      ui.Log("ERROR! " + BaseName(path) + " is not taken: " + error);
      ui.ShowMessage(error, "ERROR!", MessageIcon::Error);
      return false;
    }
    source.Kind = ReplacementSource::SourceKind::JpegPicture;
    source.Width = size.Width;
    source.Height = size.Height;
    prefix = "JPEG " + std::to_string(size.Width) + "x" + std::to_string(size.Height) + ": ";
    ui.Log("JPEG Image opened.");
  }

  session.source = std::move(source);
  session.image_opened = true;
  // Comes after the source is stored, because the panel and the readiness of "Replace Image" are
  // worked out from the session.
  ShowSourceChosen(ui, session, prefix + BaseName(path));
  return true;
}

std::optional<std::string> AskAndChooseReplacement(Session& session, FrontEnd& ui) {
  const bool mpeg2 = session.Selected().Kind == StreamKind::Mpeg2;
  const std::optional<std::string> path =
      ui.ShowOpenDialog(Dialog::OpenImage, mpeg2 ? kMpeg2ImageFilter : kMpeg4ImageFilter);
  // A cancelled dialog and a refused file look the same to the caller; for a refusal,
  // ChooseReplacement has already shown the reason.
  if (!path || !ChooseReplacement(session, ui, *path)) return std::nullopt;
  return path;
}

}  // namespace mirvane
