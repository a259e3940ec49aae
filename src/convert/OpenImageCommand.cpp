/*
 * Lets the user pick a replacement file and records it in the shared firmware state. The extension
 * alone decides between a custom stream and a JPEG, whose header is read before it is accepted.
 * Cancelling or an invalid JPEG returns before the state changes, so the earlier source stays in
 * force.
 */
#include "convert/OpenImageCommand.h"

#include "app/FileIo.h"
#include "convert/ReadJpegSize.h"

namespace mirvane {

void Button1Click(FirmwareState& state, WindowOps& window) {
  const bool mpeg2 = state.Selected().Kind == StreamKind::Mpeg2;
  std::optional<std::string> path =
      window.ShowOpenDialog(Dialog::OpenImage, mpeg2 ? kMpeg2ImageFilter : kMpeg4ImageFilter);
  if (!path) return;

  // Upper-casing lets ".jpg" and ".JPG" take the same branch.
  const std::string extension = AsciiUpper(Extension(*path));
  ReplacementSource source{*path};
  std::string prefix;
  if (extension != ".JPG" && extension != ".JPEG") {
    source.Kind = ReplacementSource::SourceKind::CustomStream;
    prefix = "MPEG file: ";
    window.SetEnabled(Control::ColorGroup, false);
    window.SetEnabled(Control::OrientationGroup, false);
    window.AppendLog("Custom MPEG file opened.");
  } else {
    const JpegSize size = ReadJpegSize(*path);
    if (!size.Valid) {
      window.ShowMessage("JPEG file corrupted!", "ERROR!", MessageIcon::Error);
      return;
    }
    source.Kind = ReplacementSource::SourceKind::JpegPicture;
    source.Width = size.Width;
    source.Height = size.Height;
    prefix = "JPEG " + std::to_string(size.Width) + "x" + std::to_string(size.Height) + ": ";
    window.SetEnabled(Control::ColorGroup, true);
    window.SetEnabled(Control::OrientationGroup, true);
    window.AppendLog("JPEG Image opened.");
  }

  // The move leaves source unusable, so the panel text below is built from path, which was copied
  // into it.
  state.Source = std::move(source);
  state.ImageOpened = true;
  ChangeStat(window, state.ImageOpened && state.PicturesFound);
  window.SetPanelText(Panel::Source, prefix + BaseName(*path));
}

}  // namespace mirvane
