// The conversion's logic with the programs replaced by a fake runner: which
// programs run in which order with which files, and how the fit search reads
// what they leave.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "convert/JpegConversion.h"
#include "platform/DiskFiles.h"
#include "platform/Paths.h"
#include "support/FakeRunner.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingWindow.h"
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

class ConvertWithFakeRunnerTest : public ::testing::Test {
 protected:
  // Every encoder run leaves a stream of size(setting) bytes.
  void EncoderWrites(std::function<size_t(int)> size) {
    runner.on_run = [this, size](const std::vector<Stage>& pipeline, const Redirection&) {
      const Stage& last = pipeline.back();
      if (last.program == "mpeg2enc" || last.program == "xvid_encraw") {
        const auto& a = last.args;
        const auto rate = std::find(a.begin(), a.end(), last.program == "mpeg2enc" ? "-b" : "-cq");
        work.Write(BaseName(OutputOf(last)), test::Bytes(size(std::stoi(*(rate + 1))), 0x42));
      }
      return std::vector<StageResult>{};
    };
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

}  // namespace
}  // namespace mirvane
