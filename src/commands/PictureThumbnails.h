#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/Session.h"
#include "commands/FrontEnd.h"
#include "export/TgaPreview.h"
#include "firmware/PictureRecord.h"
#include "platform/Files.h"
#include "platform/Listener.h"
#include "platform/PipelineRunner.h"

namespace mirvane {

// The work files of the thumbnails. They have names of their own, so that a
// decoding in the background never meets a command's "$mpeg.m2v" or "$tga".
namespace work_file {
inline constexpr const char* kThumbM2v = "$thumb.m2v";
inline constexpr const char* kThumbM4v = "$thumb.m4v";
inline constexpr const char* kThumb = "$thumb";
inline constexpr const char* kThumbTga = "$thumb.tga";
}  // namespace work_file

// What a thumbnail is decoded from: a copy of one picture's stream as the
// decoder reads it, taken when the decoding is planned, so that the decoding
// needs nothing of the session (it may run beside the window's commands).
struct ThumbnailSource {
  int number = 0;  // the grid row, from 1
  StreamKind kind = StreamKind::Mpeg2;
  int aspect_code = 2;  // the stream's display aspect code (2: 4:3, 3: 16:9)
  int width = 0;        // the stored size the analysis found
  int height = 0;
  std::vector<uint8_t> stream;
};

// Every picture of the analysed firmware, in the grid's order. A picture
// whose bytes cannot be taken (the file changed since the analysis) is
// planned with an empty stream, which decodes to nothing.
std::vector<ThumbnailSource> PlanThumbnails(Session& session);

// The picture decoded from `source` by its kind's decoder, at the size a TV
// shows it at (display_width x display_height); nothing when no picture came
// out (a damaged stream). The work files in `work_dir` go when it ends.
// Cancelled when the listener asks to stop.
std::optional<PreviewPicture> DecodeThumbnail(PipelineRunner& runner, Files& files, Listener& listener,
                                              const std::string& work_dir, const ThumbnailSource& source);

// Decodes the sources in order, handing each one's picture (nothing for a
// damaged one) to `decoded` as it comes. Ends with Cancelled, between two
// pictures or while one decodes, when the listener asks to stop.
void DecodeThumbnails(PipelineRunner& runner, Files& files, Listener& listener, const std::string& work_dir,
                      const std::vector<ThumbnailSource>& sources,
                      const std::function<void(const ThumbnailSource&, std::optional<PreviewPicture>)>& decoded);

// The width at which a picture `height` pixels high is shown at the
// source's TV shape.
int ThumbnailWidth(const ThumbnailSource& source, int height);

// The picture scaled to `height` pixels at its TV shape, or for nothing (a
// damaged picture) a plain grey placeholder of that shape, as the PNG file
// `mirvane-cli thumbnails` writes.
std::vector<uint8_t> ThumbnailPng(const ThumbnailSource& source, const std::optional<PreviewPicture>& picture,
                                  int height);

inline constexpr int kThumbnailPngHeight = 144;

// `mirvane-cli thumbnails`: every picture of the analysed firmware as
// DIR/N.png (N its grid row), kThumbnailPngHeight pixels high at its TV
// shape, a damaged one as its placeholder, each written as every output is.
// Every name is checked first (CheckOutputFile: never the firmware nor a
// backup), so a refused one writes nothing; `dir` must be a directory.
// The log has a line per file.
void WriteThumbnailFiles(Session& session, FrontEnd& ui, const std::string& dir);

}  // namespace mirvane
