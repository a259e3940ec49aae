// The conversion's logic with the programs replaced by a fake runner: which
// programs run in which order with which files, and how the fit search reads
// what they leave.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "convert/JpegConversion.h"
#include "platform/DiskFiles.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "firmware/Mpeg4FileHeader.h"
#include "support/FakeRunner.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingWindow.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::ElementsAre;

// The output path of an encoder stage: after its "-o".
std::string OutputOf(const Stage& stage) {
  for (size_t k = 0; k + 1 < stage.args.size(); ++k)
    if (stage.args[k] == "-o") return stage.args[k + 1];
  return "";
}

// A complete stream of `size` bytes as the encoder leaves it for the
// picture: MPEG-2 as it is, MPEG-4 behind the encoder's 10-byte file header.
test::Bytes EncoderOutput(const PictureRecord& picture, size_t size) {
  if (picture.Kind == StreamKind::Mpeg2)
    return test::SyntheticMpeg2Picture(picture.Width, picture.Height, picture.FrameRate == 25.0 ? 0x23 : 0x24, size);
  test::Bytes out(kMpeg4FileHeader.begin(), kMpeg4FileHeader.end());
  const test::Bytes data = test::SyntheticMpeg4({.width = picture.Width, .height = picture.Height}, size - 10 - 22);
  out.insert(out.end(), data.begin(), data.end());
  EXPECT_EQ(out.size(), size);
  return out;
}

class ConvertWithFakeRunnerTest : public ::testing::Test {
 protected:
  // What an encoder run leaves: its output (none when empty) and how the
  // encoder ended.
  struct EncoderRun {
    std::optional<test::Bytes> output;
    StageResult result{true, 0, {}};
  };

  // Every encoder run does what `run` says for its setting; the other
  // programs succeed.
  void Encoder(std::function<EncoderRun(int)> run) {
    runner.on_run = [run](const std::vector<Stage>& pipeline, const Redirection&) {
      std::vector<StageResult> results(pipeline.size(), StageResult{true, 0, {}});
      const Stage& last = pipeline.back();
      if (last.program == "mpeg2enc" || last.program == "xvid_encraw") {
        const auto& a = last.args;
        const auto rate = std::find(a.begin(), a.end(), last.program == "mpeg2enc" ? "-b" : "-cq");
        const EncoderRun done = run(std::stoi(*(rate + 1)));
        if (done.output) WriteWholeFile(OutputOf(last), *done.output);
        results.back() = done.result;
      }
      return results;
    };
  }

  // Every encoder run leaves a complete stream of size(setting) bytes.
  void EncoderWrites(std::function<size_t(int)> size) {
    Encoder([this, size](int setting) { return EncoderRun{EncoderOutput(request.picture, size(setting))}; });
  }

  test::TempDir work;
  test::FakeRunner runner;
  DiskFiles files;
  test::RecordingWindow window;
  ConversionRequest request{"/pictures/-a photo.jpg", work.path(),
                            PictureRecord{.Kind = StreamKind::Mpeg2, .Width = 720, .Height = 480, .FrameRate = 29.97},
                            20000, {.rotation = 90}};
};

TEST_F(ConvertWithFakeRunnerTest, PreparesOnceThenEncodesAtEachSettingOfTheSearch) {
  EncoderWrites([](int rate) { return static_cast<size_t>(rate) * 3; });  // 7000 kbit/s: 21000 bytes
  const ConversionResult result = ConvertJpeg(request, runner, files, window);
  ASSERT_EQ(result.outcome, ConversionResult::Outcome::Converted);
  EXPECT_LE(result.stream.Length, 20000);
  EXPECT_EQ(result.stream.Path, work.File("$jpg_res.m2v"));

  ASSERT_GE(runner.runs.size(), 4u);
  EXPECT_EQ(runner.Programs(0), "pvw32con");
  EXPECT_EQ(runner.runs[0].pipeline[0].args[0], "/pictures/-a photo.jpg") << "the name goes whole, as one argument";
  EXPECT_THAT(runner.runs[0].pipeline[0].args, ::testing::Contains("--r90"));
  EXPECT_EQ(runner.Programs(1), "pvw32con");
  EXPECT_THAT(runner.runs[1].pipeline[0].args, ::testing::Contains("--X720"));
  for (size_t k = 2; k < runner.runs.size(); ++k) EXPECT_EQ(runner.Programs(k), "jpeg2yuv | mpeg2enc") << k;
  // NTSC comes from the picture's frame rate.
  EXPECT_THAT(runner.runs[2].pipeline[0].args, ::testing::Contains("-f29.97"));
  EXPECT_THAT(runner.runs[2].pipeline[1].args, ::testing::ElementsAre("-f", "8", "-n", "n", "-b", "7000", "-r", "16",
                                                                      "-a", "2", "-v", "0", "-o", work.File("$jpg_res.m2v")));
  EXPECT_EQ(window.log.front(), "Begin to convert JPEG image using Dichotomy method.");
  EXPECT_EQ(window.log.back(), "Finished!");
}

TEST_F(ConvertWithFakeRunnerTest, Mpeg4PipesTheRawFrameThroughYuvtrimBeforeEncoding) {
  request.picture = {.Kind = StreamKind::Mpeg4, .Width = 352, .Height = 288, .FrameRate = 25.0};
  EncoderWrites([](int quantizer) { return static_cast<size_t>(40000 / quantizer) + 10; });
  const ConversionResult result = ConvertJpeg(request, runner, files, window);
  ASSERT_EQ(result.outcome, ConversionResult::Outcome::Converted);
  EXPECT_EQ(result.stream.Start, 10) << "the encoder's header is not part of the stream";
  EXPECT_EQ(runner.Programs(2), "jpeg2yuv | yuvscaler | yuvtrim");
  EXPECT_EQ(runner.runs[2].redirection.stdout_file, work.File("$tmp.yuv"));
  EXPECT_EQ(runner.Programs(3), "xvid_encraw");
}

TEST_F(ConvertWithFakeRunnerTest, AnEncoderThatLeavesNothingEndsWithoutOutput) {
  const ConversionResult result = ConvertJpeg(request, runner, files, window);
  EXPECT_EQ(result.outcome, ConversionResult::Outcome::NoOutput);
  EXPECT_EQ(runner.runs.size(), 3u) << "prepare twice, encode once";
  EXPECT_THAT(window.log, ElementsAre("Begin to convert JPEG image using Dichotomy method."));
}

TEST_F(ConvertWithFakeRunnerTest, AFailedProgramOrABadOutputIsNeverHandedOn) {
  // The picture is NTSC MPEG-2, 720x480; its room 20000 bytes.
  const test::Bytes good = EncoderOutput(request.picture, 15000);
  const test::Bytes garbage(5000, 0x42);
  const std::string sorry = "Sorry, I can not convert image into MPEG4...\rYou can try to convert it with other converters.";
  struct Case {
    const char* name;
    EncoderRun run;
    ConversionResult::Outcome outcome;
    std::vector<std::string> lines;  // in the log, in this order
  } cases[] = {
      {"fails without output", {std::nullopt, {true, 1, {"**ERROR: [mpeg2enc] disk full"}}},
       ConversionResult::Outcome::NoOutput,
       {"Begin to convert JPEG image using Dichotomy method.", "mpeg2enc failed with exit status 1.",
        "    **ERROR: [mpeg2enc] disk full"}},
      {"killed after a good-looking output", {good, {true, 128 + 9, {}}}, ConversionResult::Outcome::NoFit,
       {"Converting using bitrate 7000kbps - file size= 15000", "mpeg2enc was ended by signal 9.", sorry}},
      {"exits 0 with garbage", {garbage}, ConversionResult::Outcome::NoFit,
       {"Converting using bitrate 7000kbps - file size= 5000",
        "The output of mpeg2enc is not a complete MPEG2 stream: it does not begin with a sequence header 00 00 01 B3.",
        sorry}},
      {"cut short by a full disk", {test::Bytes(good.begin(), good.begin() + 4096)}, ConversionResult::Outcome::NoFit,
       {"Converting using bitrate 7000kbps - file size= 4096",
        "The output of mpeg2enc is not a complete MPEG2 stream: it does not end with the sequence end code 00 00 01 B7.",
        sorry}},
      {"another size", {test::SyntheticMpeg2Picture(352, 288, 0x23, 9000)}, ConversionResult::Outcome::NoFit,
       {"Converting using bitrate 7000kbps - file size= 9000",
        "The output of mpeg2enc is 352x288, 25.00 fps, not 720x480, 29.97 fps.", sorry}},
  };
  for (const Case& c : cases) {
    test::TempDir fresh;  // no output of an earlier case
    request.work_dir = fresh.path();
    runner.runs.clear();
    window.log.clear();
    Encoder([&c](int) { return c.run; });
    const ConversionResult result = ConvertJpeg(request, runner, files, window);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_THAT(window.log, ::testing::IsSupersetOf(c.lines)) << c.name;
    auto at = window.log.begin();
    for (const std::string& line : c.lines) {
      at = std::find(at, window.log.end(), line);
      EXPECT_NE(at, window.log.end()) << c.name << ": out of order: " << line;
    }
    EXPECT_THAT(window.log, ::testing::Not(::testing::Contains("Finished!"))) << c.name;
  }
}

TEST_F(ConvertWithFakeRunnerTest, AFailedConverterPassEndsBeforeAnyEncoding) {
  struct Case {
    const char* name;
    size_t failing_run;  // 0: the first pass, 1: the second
    StageResult result;
    std::vector<std::string> log;
  } cases[] = {
      {"damaged JPEG",
       0,
       {true, 1, {"pvw32con: /pictures/-a photo.jpg: the picture data is damaged: Premature end of JPEG file"}},
       {"pvw32con failed with exit status 1.",
        "    pvw32con: /pictures/-a photo.jpg: the picture data is damaged: Premature end of JPEG file"}},
      {"second pass killed", 1, {true, 128 + 15, {}}, {"pvw32con was ended by signal 15."}},
      {"converter missing", 0, {false, -1, {}}, {"pvw32con could not be started."}},
  };
  for (const Case& c : cases) {
    runner.runs.clear();
    window.log.clear();
    runner.on_run = [&](const std::vector<Stage>&, const Redirection&) {
      return runner.runs.size() == c.failing_run + 1 ? std::vector<StageResult>{c.result} : std::vector<StageResult>{};
    };
    const ConversionResult result = ConvertJpeg(request, runner, files, window);
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::NoOutput) << c.name;
    EXPECT_EQ(runner.runs.size(), c.failing_run + 1) << c.name << ": nothing runs after the failed pass";
    EXPECT_EQ(window.log, c.log) << c.name;
  }
}

TEST_F(ConvertWithFakeRunnerTest, AFailingRawPipeSkipsTheMpeg4Encoder) {
  request.picture = {.Kind = StreamKind::Mpeg4, .Width = 352, .Height = 288, .FrameRate = 25.0};
  runner.on_run = [](const std::vector<Stage>& pipeline, const Redirection&) {
    std::vector<StageResult> results(pipeline.size(), StageResult{true, 0, {}});
    if (pipeline.size() == 3) results[1] = {true, 1, {"yuvscaler: bad header"}};
    return results;
  };
  const ConversionResult result = ConvertJpeg(request, runner, files, window);
  EXPECT_EQ(result.outcome, ConversionResult::Outcome::NoOutput);
  ASSERT_EQ(runner.runs.size(), 3u);
  EXPECT_EQ(runner.Programs(2), "jpeg2yuv | yuvscaler | yuvtrim");
  EXPECT_THAT(window.log, ElementsAre("Begin to convert JPEG image using Dichotomy method.",
                                      "yuvscaler failed with exit status 1.", "    yuvscaler: bad header"));
}

TEST_F(ConvertWithFakeRunnerTest, AnEarlierPicturesWorkFilesAreNeverEncoded) {
  // A converter that exits 0 but writes nothing must not leave the encoders
  // the previous conversion's prepared picture.
  work.Write("$jpg_res.jpg", test::Bytes(100, 0x11));
  work.Write("$jpg_res.bmp", test::Bytes(100, 0x22));
  EncoderWrites([](int) { return size_t{15000}; });
  std::vector<bool> prepared_present;
  auto encode = runner.on_run;
  runner.on_run = [&](const std::vector<Stage>& pipeline, const Redirection& redirection) {
    if (pipeline[0].program == "jpeg2yuv")
      prepared_present.push_back(std::filesystem::exists(work.File("$jpg_res.jpg")));
    return encode(pipeline, redirection);
  };
  ConvertJpeg(request, runner, files, window);
  ASSERT_FALSE(prepared_present.empty());
  EXPECT_FALSE(prepared_present[0]);
}

TEST_F(ConvertWithFakeRunnerTest, ARoomOfZeroOrLessRunsNothing) {
  for (int32_t room : {0, -1, -70000}) {
    runner.runs.clear();
    window.log.clear();
    request.room = room;
    EncoderWrites([](int rate) { return static_cast<size_t>(rate); });
    const ConversionResult result = ConvertJpeg(request, runner, files, window);
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::NoRoom) << room;
    EXPECT_TRUE(runner.runs.empty()) << room << ": not even the converter";
    EXPECT_TRUE(window.log.empty()) << room;
  }
}

TEST_F(ConvertWithFakeRunnerTest, TheRawMpeg4FrameIsMadeOnceAndTheChosenOutputIsTheOneHandedOn) {
  // The worked example: the search ends on quantizer 21, encoded before the
  // last attempt (20), whose output overwrote the file.
  request.picture = {.Kind = StreamKind::Mpeg4, .Width = 352, .Height = 288, .FrameRate = 25.0};
  request.room = 1000;
  auto size_of = [](int q) { return static_cast<size_t>(q <= 20 ? 2000 + (20 - q) : 900 + (31 - q)); };
  EncoderWrites(size_of);
  const ConversionResult result = ConvertJpeg(request, runner, files, window);
  ASSERT_EQ(result.outcome, ConversionResult::Outcome::Converted);

  std::vector<std::string> programs;
  for (size_t k = 0; k < runner.runs.size(); ++k) programs.push_back(runner.Programs(k));
  EXPECT_THAT(programs, ElementsAre("pvw32con", "pvw32con", "jpeg2yuv | yuvscaler | yuvtrim", "xvid_encraw",
                                    "xvid_encraw", "xvid_encraw", "xvid_encraw", "xvid_encraw"));
  EXPECT_EQ(result.stream.Length, static_cast<int32_t>(size_of(21)) - 10);
  EXPECT_EQ(ReadWholeFile(result.stream.Path), EncoderOutput(request.picture, size_of(21)))
      << "the quantizer-21 output, not the last one made";
  EXPECT_EQ(window.log.back(), "Finished!");
}

}  // namespace
}  // namespace mirvane
