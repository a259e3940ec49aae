#include "commands/ResultPreview.h"

#include <algorithm>

#include "commands/ViewPicture.h"
#include "convert/JpegConversion.h"
#include "export/PreviewPng.h"
#include "export/TgaDecoder.h"
#include "firmware/Mpeg4FileHeader.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "platform/WorkDir.h"

namespace mirvane {
namespace {

// 16147 as "16,147".
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Commas go in from the right so that earlier positions stay valid: 1234567 becomes 1234,567 at
  // 4, then 1,234,567 at 1. The loop stops at 0, so 123 gets no leading comma.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return n < 0 ? "-" + digits : digits;
}

}  // namespace

std::optional<PreviewPicture> DecodeResult(Session& session, FrontEnd& ui, const PictureRecord& picture,
                                           const std::vector<uint8_t>& stream) {
  Files& files = session.files;
  // An MPEG-4 chunk is decoded as the export writes it: behind the stream
  // file's header.
  const size_t header = picture.Kind == StreamKind::Mpeg4 ? kMpeg4FileHeader.size() : 0;
  std::vector<uint8_t> file(header + stream.size());
  std::copy(stream.begin(), stream.end(), std::copy_n(kMpeg4FileHeader.begin(), header, file.begin()));
  std::optional<PreviewPicture> result =
      DecodePreview(session.runner, files, ui, picture.Kind, file, JoinPath(session.work_dir, DecoderInputName(picture.Kind)),
                    JoinPath(session.work_dir, work_file::kTga), session.selected + 1);
  if (!result) return std::nullopt;
  // Shown as the TV shows it: the new stream carries the original's aspect.
  const int aspect_code = picture.Kind == StreamKind::Mpeg2
                              ? OriginalAspectCode(session.analysed.CheckedBytes(files), picture)
                              : 2;
  ShowAtDisplayAspect(*result, aspect_code);
  return result;
}

void WriteResultPng(Files& files, const std::string& path, const PreviewPicture& result) {
  const std::vector<uint8_t> png = PreviewPng(result);
  // Thrown before the output is touched, so a failed encoding cannot replace a file already at the
  // path with an empty one.
  if (png.empty()) throw IoError(path, std::nullopt, "the preview picture could not be encoded as PNG");
  files.WriteOutput(path, png);
}

std::string ResultSummary(size_t length, int32_t room, Placement placement) {
  return Grouped(static_cast<int64_t>(length)) + " of " + Grouped(room) + " bytes of the room; " +
         (placement == Placement::Moved ? "moved into unoccupied flash" : "in place");
}

}  // namespace mirvane
