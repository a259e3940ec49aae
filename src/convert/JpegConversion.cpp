#include "convert/JpegConversion.h"

#include <map>
#include <optional>

#include "convert/FitSearch.h"
#include "convert/StreamValidation.h"
#include "platform/Paths.h"
#include "platform/StageFailure.h"
#include "platform/WorkDir.h"

namespace mirvane {
namespace {

// Runs the pipeline; its failure lines (StageFailureLines), empty when every
// stage succeeded.
std::vector<std::string> RunChecked(PipelineRunner& runner, const std::vector<Stage>& pipeline,
                                    const Redirection& redirection, Listener& listener) {
  return StageFailureLines(pipeline, runner.Run(pipeline, redirection, listener));
}

// The converter's two passes; the failure lines of the first that failed.
// The passes' outputs of an earlier conversion go first, so the encoders can
// never read an earlier picture when a pass writes nothing.
std::vector<std::string> PrepareJpeg(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                                     Listener& listener) {
  const PictureRecord& picture = request.picture;
  for (const char* name : {work_file::kJpgResBmp, work_file::kJpgResJpg}) files.Remove(JoinPath(request.work_dir, name));
  std::vector<std::string> failure = RunChecked(
      runner, {{"pvw32con", FirstConverterArgs(request.source, request.work_dir, ConversionOptions(request.choices))}},
      {}, listener);
  if (!failure.empty()) return failure;
  return RunChecked(runner, {{"pvw32con", SecondConverterArgs(request.work_dir, picture.Width, picture.Height)}}, {},
                    listener);
}

// Why an encoder's output may not be written at the picture's place; empty
// when it is a complete stream of the picture's kind, size and frame rate.
std::vector<std::string> CheckOutput(const std::vector<uint8_t>& output, const std::string& encoder,
                                     const PictureRecord& picture) {
  const size_t skip = static_cast<size_t>(PlanFor(picture.Kind).header_skip);
  const std::span<const uint8_t> stream =
      std::span<const uint8_t>(output).subspan(std::min(skip, output.size()));
  const StreamValidation valid = ValidateStream(stream, picture.Kind);
  if (!valid.facts)
    return {"The output of " + encoder + " is not a complete " + KindText(picture.Kind) + " stream: " + valid.problem +
            "."};
  if (!MatchesPicture(*valid.facts, picture))
    return {"The output of " + encoder + " is " + DescribeFormat(*valid.facts) + ", not " + DescribePicture(picture) +
            "."};
  return {};
}

// What the attempts of one conversion share: the raw frame of the MPEG-4
// encoder, made by the first attempt (it does not depend on the quantizer),
// and the outputs that fitted, by setting, so that the search can hand on an
// earlier attempt's output without encoding it again.
struct Attempts {
  std::optional<std::vector<std::string>> raw_frame_failure;  // set once the raw frame was made
  std::map<int32_t, std::vector<uint8_t>> fitted;
};

// One encoding at a rate setting: the size of the output file, if any, and
// why the attempt failed, if it did. The output is read and checked only
// when every program succeeded and it would fit: a longer one, or an empty
// one, counts as too long and is never written anyway.
EncodedAttempt EncodeAttempt(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                             Listener& listener, int32_t setting, const std::string& output, Attempts& attempts) {
  const std::string& tmp = request.work_dir;
  const PictureRecord& picture = request.picture;
  const bool ntsc = picture.FrameRate != 25.0;
  std::vector<std::string> failure;
  std::string encoder;
  if (picture.Kind == StreamKind::Mpeg2) {
    encoder = "mpeg2enc";
    failure = RunChecked(runner, {{"jpeg2yuv", Jpeg2YuvArgs(tmp, ntsc)}, {encoder, Mpeg2EncArgs(setting, ntsc, output)}},
                         {}, listener);
  } else {
    encoder = "xvid_encraw";
    if (!attempts.raw_frame_failure) {
      Redirection to_raw;
      to_raw.stdout_file = JoinPath(tmp, work_file::kTmpYuv);
      attempts.raw_frame_failure = RunChecked(
          runner, {{"jpeg2yuv", Jpeg2YuvArgs(tmp, ntsc)}, {"yuvscaler", YuvScalerArgs()}, {"yuvtrim", {}}}, to_raw,
          listener);
    }
    // Without a whole raw picture the encoder has nothing to encode; every
    // attempt fails the same way.
    failure = *attempts.raw_frame_failure;
    if (failure.empty())
      failure = RunChecked(runner, {{encoder, XvidEncrawArgs(tmp, setting, picture.Width, picture.Height, ntsc, output)}},
                           {}, listener);
  }
  const std::optional<int64_t> size = files.Size(output);
  const int64_t skip = PlanFor(picture.Kind).header_skip;
  if (size && *size > 0 && failure.empty() && *size - skip <= request.room) {
    std::vector<uint8_t> bytes = files.Read(output);
    failure = CheckOutput(bytes, encoder, picture);
    if (failure.empty()) attempts.fitted[setting] = std::move(bytes);
  }
  return {size, failure};
}

}  // namespace

ConversionResult ConvertJpeg(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                             Listener& listener) {
  const PictureRecord& picture = request.picture;
  // No stream fits a room of 0 bytes or less: nothing to convert.
  if (request.room <= 0) return {ConversionResult::Outcome::NoRoom, {}};
  const std::vector<std::string> prepared = PrepareJpeg(request, runner, files, listener);
  if (!prepared.empty()) {
    for (const std::string& line : prepared) listener.Log(line);
    return {ConversionResult::Outcome::NoOutput, {}};
  }
  listener.Log("Begin to convert JPEG image using Dichotomy method.");
  const std::string output = JoinPath(
      request.work_dir, picture.Kind == StreamKind::Mpeg2 ? work_file::kJpgResM2v : work_file::kJpgResM4v);
  files.Remove(output);

  Attempts attempts;
  const FitResult fit = FitSearch(
      picture.Kind, request.room,
      [&](int32_t setting) { return EncodeAttempt(request, runner, files, listener, setting, output, attempts); },
      listener);
  if (fit.outcome == FitResult::Outcome::NoOutput) return {ConversionResult::Outcome::NoOutput, {}};
  if (fit.outcome == FitResult::Outcome::NoRoom) return {ConversionResult::Outcome::NoRoom, {}};
  // The chosen output was encoded before the last attempt, which overwrote
  // the file: it is put back from what that attempt left.
  if (fit.outcome == FitResult::Outcome::Finished && !fit.chosen_is_last)
    files.Write(output, attempts.fitted.at(fit.setting));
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
