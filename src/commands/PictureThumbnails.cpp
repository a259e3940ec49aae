#include "commands/PictureThumbnails.h"

#include "commands/OutputFile.h"
#include "commands/ViewPicture.h"
#include "convert/JpegConversion.h"
#include "convert/PictureShape.h"
#include "export/PreviewPng.h"
#include "export/TgaDecoder.h"
#include "firmware/StreamExtraction.h"
#include "platform/Cancellation.h"
#include "platform/IoError.h"
#include "platform/Paths.h"

namespace mirvane {
namespace {

DisplayAspect AspectOf(const ThumbnailSource& source) {
  return DisplayAspectOf(source.aspect_code, source.width, source.height);
}

constexpr uint8_t kPlaceholderGrey = 0x80;

}  // namespace

std::vector<ThumbnailSource> PlanThumbnails(Session& session) {
  std::vector<ThumbnailSource> sources;
  const FirmwareState& state = session.firmware;
  if (!state.PicturesFound) return sources;
  std::span<const uint8_t> bytes;
  try {
    bytes = session.analysed.CheckedBytes(session.files);
  } catch (const IoError&) {
    // The file changed: every picture gets its placeholder, and the
    // commands say why when they read it.
  }
  const FirmwareImage firmware(state.FirmwarePath, bytes);
  for (int k = 0; k < state.PictureCount && static_cast<size_t>(k) < state.Pictures.size(); ++k) {
    const PictureRecord& picture = state.Pictures[static_cast<size_t>(k)];
    ThumbnailSource source;
    source.number = k + 1;
    source.kind = picture.Kind;
    source.width = picture.Width;
    source.height = picture.Height;
    if (!bytes.empty()) {
      try {
        source.stream = ExtractStream(picture, false, firmware);
        if (picture.Kind == StreamKind::Mpeg2) source.aspect_code = OriginalAspectCode(bytes, picture);
      } catch (const IoError&) {
        source.stream.clear();  // a picture that reaches past the file's end: its placeholder
      }
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

std::optional<PreviewPicture> DecodeThumbnail(PipelineRunner& runner, Files& files, Listener& listener,
                                              const std::string& work_dir, const ThumbnailSource& source) {
  ThrowIfCancelled(listener);
  if (source.stream.empty()) return std::nullopt;
  std::optional<PreviewPicture> picture =
      DecodePreview(runner, files, listener, source.kind, source.stream,
                    JoinPath(work_dir, source.kind == StreamKind::Mpeg2 ? work_file::kThumbM2v : work_file::kThumbM4v),
                    JoinPath(work_dir, work_file::kThumb), source.number);
  if (!picture) return std::nullopt;
  ShowAtDisplayAspect(*picture, source.aspect_code);
  return picture;
}

void DecodeThumbnails(PipelineRunner& runner, Files& files, Listener& listener, const std::string& work_dir,
                      const std::vector<ThumbnailSource>& sources,
                      const std::function<void(const ThumbnailSource&, std::optional<PreviewPicture>)>& decoded) {
  for (const ThumbnailSource& source : sources) {
    std::optional<PreviewPicture> picture = DecodeThumbnail(runner, files, listener, work_dir, source);
    decoded(source, std::move(picture));
  }
}

int ThumbnailWidth(const ThumbnailSource& source, int height) { return ShownWidth(height, AspectOf(source)); }

std::vector<uint8_t> ThumbnailPng(const ThumbnailSource& source, const std::optional<PreviewPicture>& picture,
                                  int height) {
  PreviewPicture shown;
  if (picture) {
    shown = *picture;
  } else {
    // One grey pixel, stretched: a plain picture of the TV's shape.
    shown.width = 1;
    shown.height = 1;
    shown.bgr = {kPlaceholderGrey, kPlaceholderGrey, kPlaceholderGrey};
  }
  shown.display_height = height;
  shown.display_width = ThumbnailWidth(source, height);
  return PreviewPng(shown);
}

void WriteThumbnailFiles(Session& session, FrontEnd& ui, const std::string& dir) {
  Files& files = session.files;
  const std::optional<FileStatus> status = files.Status(dir);
  if (!status || !status->directory) throw IoError(dir, std::nullopt, "is not a directory");
  const std::vector<ThumbnailSource> sources = PlanThumbnails(session);
  const auto name_of = [&dir](const ThumbnailSource& source) {
    return JoinPath(dir, std::to_string(source.number) + ".png");
  };
  for (const ThumbnailSource& source : sources) CheckOutputFile(files, name_of(source), session.firmware.FirmwarePath);
  DecodeThumbnails(session.runner, files, ui, session.work_dir, sources,
                   [&](const ThumbnailSource& source, std::optional<PreviewPicture> picture) {
                     const std::string name = name_of(source);
                     const std::vector<uint8_t> png = ThumbnailPng(source, picture, kThumbnailPngHeight);
                     if (png.empty()) throw IoError(name, std::nullopt, "the thumbnail could not be encoded as PNG");
                     files.WriteOutput(name, png);  // every name was checked above
                     if (picture) {
                       ui.Log("Thumbnail of picture #" + std::to_string(source.number) + " saved as " + name + ".");
                     } else {
                       ui.Log("Picture #" + std::to_string(source.number) + " could not be decoded; " + name +
                                  " is a plain placeholder.");
                     }
                   });
}

}  // namespace mirvane
