#include "convert/JpegConversion.h"

#include "app/FileIo.h"
#include "app/ProcessRunner.h"
#include "app/WorkDir.h"
#include "convert/ConversionCommands.h"
#include "convert/FitSearch.h"

namespace mirvane {
namespace {

void PrepareJpeg(const FirmwareState& state, WindowOps& window, const PictureRecord& picture) {
  RunHidden(state.AppDir, window,
            {{"pvw32con", FirstConverterArgs(state.Source.Path, state.TempDir, ConversionOptions(window))}});
  RunHidden(state.AppDir, window,
            {{"pvw32con", SecondConverterArgs(state.TempDir, picture.Width, picture.Height)}});
}

// One encoding at a rate setting; the size of the output file, if any.
std::optional<int64_t> EncodeAttempt(const FirmwareState& state, WindowOps& window, const PictureRecord& picture,
                                     int32_t setting, const std::string& output) {
  const std::string& tmp = state.TempDir;
  const bool ntsc = state.NtscRate;
  if (picture.Kind == StreamKind::Mpeg2) {
    RunHidden(state.AppDir, window,
              {{"jpeg2yuv", Jpeg2YuvArgs(tmp, ntsc)}, {"mpeg2enc", Mpeg2EncArgs(setting, ntsc, output)}});
  } else {
    Redirection to_raw;
    to_raw.stdout_file = WorkPath(tmp, work_file::kTmpYuv);
    RunHidden(state.AppDir, window,
              {{"jpeg2yuv", Jpeg2YuvArgs(tmp, ntsc)}, {"yuvscaler", YuvScalerArgs()}, {"yuvtrim", {}}}, to_raw);
    RunHidden(state.AppDir, window,
              {{"xvid_encraw", XvidEncrawArgs(tmp, setting, picture.Width, picture.Height, ntsc, output)}});
  }
  return FileSize(output);
}

}  // namespace

std::optional<NewStream> ConvertJpeg(FirmwareState& state, WindowOps& window, int32_t room) {
  const PictureRecord& picture = state.Selected();
  PrepareJpeg(state, window, picture);
  window.AppendLog("Begin to convert JPEG image using Dichotomy method.");
  state.NtscRate = picture.FrameRate != 25.0;
  const std::string output =
      WorkPath(state.TempDir, picture.Kind == StreamKind::Mpeg2 ? work_file::kJpgResM2v : work_file::kJpgResM4v);
  state.ImagePath = output;
  RemoveIfExists(output);

  const FitResult fit = FitSearch(
      picture.Kind, room, [&](int32_t setting) { return EncodeAttempt(state, window, picture, setting, output); },
      window);
  if (fit.outcome == FitResult::Outcome::NoOutput) {
    window.ShowMessage("Error with target file creation!", "Error!", MessageIcon::Error);
    return std::nullopt;
  }
  for (const char* name : {work_file::kJpgResBmp, work_file::kJpgResJpg, work_file::kTmpYuv})
    RemoveIfExists(WorkPath(state.TempDir, name));
  if (fit.outcome == FitResult::Outcome::RanOut) {
    window.AppendLog("Sorry, I can not convert image into MPEG4...\rYou can try to convert it with other converters.");
    window.ShowMessage("Sorry, I can not convert image into MPEG4...!", "ERROR!", MessageIcon::Error);
    return std::nullopt;
  }
  window.AppendLog("Finished!");
  const int32_t skip = PlanFor(picture.Kind).header_skip;
  return NewStream{output, skip, static_cast<int32_t>(fit.size - skip)};
}

}  // namespace mirvane
