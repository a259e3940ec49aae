#include "convert/JpegConversion.h"

#include <csignal>
#include <cstring>
#include <map>
#include <optional>

#include "convert/FitSearch.h"
#include "convert/ReadJpegSize.h"
#include "convert/StreamValidation.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "platform/StageFailure.h"
#include "platform/WorkDir.h"

namespace mirvane {
namespace {

// How a run of a pipeline went: the failure lines (StageFailureLines),
// empty when every stage succeeded, and the reason to stop the whole
// conversion when a stage failed for something other than its input.
struct RunOutcome {
  std::vector<std::string> failure;
  std::optional<std::string> stop;
};

constexpr const char* kStopped = "The conversion stopped: ";

// A stage that could not start, ran past the time limit or was ended by a
// signal says nothing about the picture: another rate would fare no
// better. A broken pipe is the exception: a stage gets it when the one after
// it ended early, which that stage's own result tells. The last such stage
// is named: a stage before it that waited on a full pipe ran past the limit
// only because of it.
std::optional<std::string> StopReason(const std::vector<Stage>& pipeline, const std::vector<StageResult>& results) {
  for (size_t i = pipeline.size(); i-- > 0;) {
    const StageResult r = i < results.size() ? results[i] : StageResult{};
    const std::string& program = pipeline[i].program;
    if (!r.started) return kStopped + program + " could not be started.";
    if (r.timed_out) return kStopped + program + " ran past the time limit.";
    if (r.exit_status > 128 && r.exit_status - 128 != SIGPIPE) {
      const int signal = r.exit_status - 128;
      const char* name = ::strsignal(signal);
      return kStopped + program + " was ended by signal " + std::to_string(signal) +
             (name != nullptr ? " (" + std::string(name) + ")" : std::string()) + ".";
    }
  }
  return std::nullopt;
}

RunOutcome RunChecked(PipelineRunner& runner, const std::vector<Stage>& pipeline, const Redirection& redirection,
                      Listener& listener) {
  const std::vector<StageResult> results = runner.Run(pipeline, redirection, listener);
  return {StageFailureLines(pipeline, results), StopReason(pipeline, results)};
}

// The probe file of WorkFolderRefuses; it lives only for the probe.
constexpr const char* kSpaceProbe = "$space.probe";

// Why the work folder cannot take `bytes` more bytes, or nothing when it
// can: a probe file of that size is written and removed. An encoder cut
// short by a full disk leaves a missing, empty, short or failing output,
// which would otherwise pass for a rate the picture cannot reach.
std::optional<std::string> WorkFolderRefuses(Files& files, const std::string& dir, int64_t bytes) {
  const std::string probe = JoinPath(dir, kSpaceProbe);
  std::optional<std::string> refused;
  try {
    files.Write(probe, std::vector<uint8_t>(static_cast<size_t>(bytes)));
  } catch (const IoError& e) {
    refused = kStopped + std::string("the work folder ") + dir + " cannot take the encoder's output (" + e.reason() +
              "). Free some space there, or set TMP to a folder with more room.";
  }
  files.Remove(probe);
  return refused;
}

// The converter's two passes; the failure lines of the first that failed.
// The passes' outputs of an earlier conversion go first, so the encoders can
// never read an earlier picture when a pass writes nothing.
std::vector<std::string> PrepareJpeg(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                                     Listener& listener) {
  const PictureRecord& picture = request.picture;
  for (const char* name : {work_file::kJpgResBmp, work_file::kJpgResJpg}) files.Remove(JoinPath(request.work_dir, name));
  JpegSize photo;
  try {
    photo = ReadJpegSize(request.source);
  } catch (const IoError&) {
    // The converter reports an unreadable file itself.
  }
  const ConversionChoices upright = Upright(request.choices, photo.Orientation);
  // The shape is drawn from the photo as the first pass turns it.
  const bool turned = upright.rotation == 90 || upright.rotation == 270;
  const std::optional<DrawnArea> placement =
      photo.Valid ? PlaceOnFrame(request.choices.shape, turned ? photo.Height : photo.Width,
                                 turned ? photo.Width : photo.Height, picture.Width, picture.Height,
                                 DisplayAspectOf(request.aspect_code, picture.Width, picture.Height))
                  : std::nullopt;
  // What the second pass scales the turned picture to, so that the first
  // may decode a large photo smaller.
  const std::pair<int32_t, int32_t> scaled_to =
      placement ? std::pair{placement->width, placement->height} : std::pair{picture.Width, picture.Height};
  std::vector<std::string> failure =
      RunChecked(runner,
                 {{"pvw32con", FirstConverterArgs(request.source, request.work_dir, ConversionOptions(upright),
                                                  scaled_to)}},
                 {}, listener)
          .failure;
  if (!failure.empty()) return failure;
  return RunChecked(runner,
                    {{"pvw32con", SecondConverterArgs(request.work_dir, picture.Width, picture.Height, placement)}},
                    {}, listener)
      .failure;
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
    return {"The output of " + encoder + " is not a complete " + UpperKindName(picture.Kind) + " stream: " + valid.problem +
            "."};
  if (!MatchesPicture(*valid.facts, picture))
    return {"The output of " + encoder + " is " + DescribeFormat(*valid.facts) + ", not " + DescribePicture(picture) +
            "."};
  return {};
}

// A room larger than this is never filled by one picture (the MPEG-2
// encoder stops at the decoder's buffer, 224 KiB); the probe needs no more.
constexpr int64_t kLargestProbe = int64_t{1} << 20;

// What the attempts of one conversion share: the raw frame of the MPEG-4
// encoder, made by the first attempt (it does not depend on the quantizer),
// and the outputs that fitted, by setting, so that the search can hand on an
// earlier attempt's output without encoding it again.
struct Attempts {
  std::optional<RunOutcome> raw_frame;  // set once the raw frame was made
  std::map<int32_t, std::vector<uint8_t>> fitted;
};

// One encoding at a rate setting: the size of the output file, if any, and
// why the attempt failed, if it did. The output is read and checked only
// when every program succeeded and it would fit: a longer one, or an empty
// one, counts as too long and is never written anyway.
EncodedAttempt EncodeAttempt(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                             Listener& listener, const FitPlan& plan, int32_t setting, const std::string& output,
                             Attempts& attempts) {
  const std::string& tmp = request.work_dir;
  const PictureRecord& picture = request.picture;
  const bool ntsc = picture.FrameRate != 25.0;
  RunOutcome run;
  std::string encoder;
  if (picture.Kind == StreamKind::Mpeg2) {
    encoder = "mpeg2enc";
    run = RunChecked(runner, {{"jpeg2yuv", Jpeg2YuvArgs(tmp, ntsc)}, {encoder, Mpeg2EncArgs(setting, ntsc, output, request.aspect_code)}},
                     {}, listener);
  } else {
    encoder = "xvid_encraw";
    if (!attempts.raw_frame) {
      Redirection to_raw;
      to_raw.stdout_file = JoinPath(tmp, work_file::kTmpYuv);
      attempts.raw_frame = RunChecked(
          runner, {{"jpeg2yuv", Jpeg2YuvArgs(tmp, ntsc)}, {"yuvscaler", YuvScalerArgs()}, {"yuvtrim", {}}}, to_raw,
          listener);
    }
    // Without a whole raw picture the encoder has nothing to encode; every
    // attempt fails the same way.
    run = *attempts.raw_frame;
    if (run.failure.empty())
      run = RunChecked(runner, {{encoder, XvidEncrawArgs(tmp, SettingText(setting, plan.scale), picture.Width, picture.Height, ntsc, output)}},
                       {}, listener);
  }
  EncodedAttempt attempt(files.Size(output), std::move(run.failure));
  attempt.stop = std::move(run.stop);
  const int64_t skip = PlanFor(picture.Kind).header_skip;
  const std::optional<int64_t>& size = attempt.size;
  if (size && *size > 0 && attempt.failure.empty() && *size - skip <= request.room) {
    std::vector<uint8_t> bytes = files.Read(output);
    attempt.failure = CheckOutput(bytes, encoder, picture);
    if (attempt.failure.empty()) attempts.fitted[setting] = std::move(bytes);
  }
  // A failed, missing or empty output is the picture's only when the work
  // folder could have held a fitting one.
  if (!attempt.stop && (!size || *size == 0 || !attempt.failure.empty()))
    attempt.stop = WorkFolderRefuses(files, tmp, std::min<int64_t>(int64_t{request.room} + skip, kLargestProbe));
  return attempt;
}

}  // namespace

int OriginalAspectCode(std::span<const uint8_t> firmware, const PictureRecord& picture) {
  const size_t at = picture.StreamStart;
  if (picture.Kind != StreamKind::Mpeg2 || at > firmware.size() || firmware.size() - at < 8) return 2;
  const std::span<const uint8_t> header = firmware.subspan(at, 8);
  if (header[0] != 0 || header[1] != 0 || header[2] != 1 || header[3] != 0xB3) return 2;
  const int code = header[7] >> 4;
  return code >= 1 && code <= 4 ? code : 2;
}

ConversionResult ConvertJpeg(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                             Listener& listener) {
  const PictureRecord& picture = request.picture;
  // No stream fits a room of 0 bytes or less: nothing to convert.
  if (request.room <= 0) return {ConversionResult::Outcome::NoRoom, {}, {}};
  const std::vector<std::string> prepared = PrepareJpeg(request, runner, files, listener);
  if (!prepared.empty()) {
    for (const std::string& line : prepared) listener.Log(line);
    return {ConversionResult::Outcome::NoOutput, {}, {}};
  }
  listener.Log("Begin to convert JPEG image using Dichotomy method.");
  const std::string output = JoinPath(
      request.work_dir, picture.Kind == StreamKind::Mpeg2 ? work_file::kJpgResM2v : work_file::kJpgResM4v);
  files.Remove(output);

  Attempts attempts;
  const FitPlan plan = ConversionPlan(picture.Kind, request.room, picture.FrameRate);
  const FitResult fit = FitSearch(
      plan, picture.Kind, request.room,
      [&](int32_t setting) { return EncodeAttempt(request, runner, files, listener, plan, setting, output, attempts); },
      listener);
  if (fit.outcome == FitResult::Outcome::NoOutput) return {ConversionResult::Outcome::NoOutput, {}, {}};
  if (fit.outcome == FitResult::Outcome::NoRoom) return {ConversionResult::Outcome::NoRoom, {}, {}};
  if (fit.outcome == FitResult::Outcome::Stopped) return {ConversionResult::Outcome::Stopped, {}, fit.stop_reason};
  // The chosen output was encoded before the last attempt, which overwrote
  // the file: it is put back from what that attempt left.
  if (fit.outcome == FitResult::Outcome::Finished && !fit.chosen_is_last)
    files.Write(output, attempts.fitted.at(fit.setting));
  for (const char* name : {work_file::kJpgResBmp, work_file::kJpgResJpg, work_file::kTmpYuv})
    files.Remove(JoinPath(request.work_dir, name));
  if (fit.outcome == FitResult::Outcome::RanOut) {
    // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
    listener.Log("Sorry, I can not convert image into MPEG4...\rYou can try to convert it with other converters.");
    return {ConversionResult::Outcome::NoFit, {}, {}};
  }
  listener.Log("Finished!");
  const int32_t skip = PlanFor(picture.Kind).header_skip;
  return {ConversionResult::Outcome::Converted, NewStream{output, skip, static_cast<int32_t>(fit.size - skip)}, {}};
}

}  // namespace mirvane
