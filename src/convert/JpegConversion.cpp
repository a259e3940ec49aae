#include "convert/JpegConversion.h"

#include "convert/FitSearch.h"
#include "platform/Paths.h"
#include "platform/WorkDir.h"

namespace mirvane {
namespace {

void PrepareJpeg(const ConversionRequest& request, PipelineRunner& runner, Listener& listener) {
  const PictureRecord& picture = request.picture;
  runner.Run({{"pvw32con",
               FirstConverterArgs(request.source, request.work_dir, ConversionOptions(request.choices))}},
             {}, listener);
  runner.Run({{"pvw32con", SecondConverterArgs(request.work_dir, picture.Width, picture.Height)}}, {}, listener);
}

// One encoding at a rate setting; the size of the output file, if any.
std::optional<int64_t> EncodeAttempt(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                                     Listener& listener, int32_t setting, const std::string& output) {
  const std::string& tmp = request.work_dir;
  const PictureRecord& picture = request.picture;
  const bool ntsc = picture.FrameRate != 25.0;
  if (picture.Kind == StreamKind::Mpeg2) {
    runner.Run({{"jpeg2yuv", Jpeg2YuvArgs(tmp, ntsc)}, {"mpeg2enc", Mpeg2EncArgs(setting, ntsc, output)}}, {},
               listener);
  } else {
    Redirection to_raw;
    to_raw.stdout_file = JoinPath(tmp, work_file::kTmpYuv);
    runner.Run({{"jpeg2yuv", Jpeg2YuvArgs(tmp, ntsc)}, {"yuvscaler", YuvScalerArgs()}, {"yuvtrim", {}}}, to_raw,
               listener);
    runner.Run({{"xvid_encraw", XvidEncrawArgs(tmp, setting, picture.Width, picture.Height, ntsc, output)}}, {},
               listener);
  }
  return files.Size(output);
}

}  // namespace

ConversionResult ConvertJpeg(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                             Listener& listener) {
  const PictureRecord& picture = request.picture;
  PrepareJpeg(request, runner, listener);
  listener.Log("Begin to convert JPEG image using Dichotomy method.");
  const std::string output = JoinPath(
      request.work_dir, picture.Kind == StreamKind::Mpeg2 ? work_file::kJpgResM2v : work_file::kJpgResM4v);
  files.Remove(output);

  const FitResult fit = FitSearch(
      picture.Kind, request.room,
      [&](int32_t setting) { return EncodeAttempt(request, runner, files, listener, setting, output); }, listener);
  if (fit.outcome == FitResult::Outcome::NoOutput) return {ConversionResult::Outcome::NoOutput, {}};
  for (const char* name : {work_file::kJpgResBmp, work_file::kJpgResJpg, work_file::kTmpYuv})
    files.Remove(JoinPath(request.work_dir, name));
  if (fit.outcome == FitResult::Outcome::RanOut) {
    listener.Log("Sorry, I can not convert image into MPEG4...\rYou can try to convert it with other converters.");
    return {ConversionResult::Outcome::NoFit, {}};
  }
  listener.Log("Finished!");
  const int32_t skip = PlanFor(picture.Kind).header_skip;
  return {ConversionResult::Outcome::Converted, NewStream{output, skip, static_cast<int32_t>(fit.size - skip)}};
}

}  // namespace mirvane
