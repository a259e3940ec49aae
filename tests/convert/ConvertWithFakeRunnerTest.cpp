// The conversion's logic with the programs replaced by a fake runner: which
// programs run in which order with which files, and how the fit search reads
// what they leave.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "convert/JpegConversion.h"
#include "platform/DiskFiles.h"
#include "platform/FileIo.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "firmware/Mpeg4FileHeader.h"
#include "support/FakeRunner.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::ElementsAre;

// The output path of an encoder stage: after its "-o".
std::string OutputOf(const Stage& stage) {
  // Stopping one short of the end keeps the look at the following argument in range, even if "-o"
  // comes last. Without an "-o" the result is an empty string.
  for (size_t k = 0; k + 1 < stage.args.size(); ++k)
    if (stage.args[k] == "-o") return stage.args[k + 1];
  return "";
}

// A complete stream of `size` bytes as the encoder leaves it for the
// picture: MPEG-2 as it is, MPEG-4 behind the encoder's 10-byte file header.
test::Bytes EncoderOutput(const PictureRecord& picture, size_t size) {
  // The byte packs two codes of the sequence header: the high half is the aspect code 2, the low
  // half the frame rate code, 3 for 25 fps and 4 for 29.97 fps.
  if (picture.Kind == StreamKind::Mpeg2)
    return test::SyntheticMpeg2Picture(picture.Width, picture.Height, picture.FrameRate == 25.0 ? 0x23 : 0x24, size);
  test::Bytes out(kMpeg4FileHeader.begin(), kMpeg4FileHeader.end());
  // What is asked for is the payload: the total less the 10 bytes of file header and the 22 that
  // the synthetic stream adds around it. The subtraction is unsigned, so the size must be at least
  // 32. The expectation below catches a change in that overhead.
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
    // No value means that no file is written; a value of zero bytes means that an empty file is
    // left. The tests use both.
    std::optional<test::Bytes> output;
    // The fields are whether the program started, its exit status and its lines of error text. The
    // default is a clean success.
    StageResult result{true, 0, {}};
  };

  // Every encoder run does what `run` says for its setting (the MPEG-4
  // quantizer may have decimals); the other programs succeed.
  void Encoder(std::function<EncoderRun(double)> run) {
    runner.on_run = [run](const std::vector<Stage>& pipeline, const Redirection&) {
      std::vector<StageResult> results(pipeline.size(), StageResult{true, 0, {}});
      const Stage& last = pipeline.back();
      if (last.program == "mpeg2enc" || last.program == "xvid_encraw") {
        const auto& a = last.args;
        const auto rate = std::find(a.begin(), a.end(), last.program == "mpeg2enc" ? "-b" : "-cq");
        const EncoderRun done = run(std::stod(*(rate + 1)));
        if (done.output) WriteWholeFile(OutputOf(last), *done.output);
        results.back() = done.result;
      }
      return results;
    };
  }

  // Every encoder run leaves a complete stream of size(setting) bytes.
  void EncoderWrites(std::function<size_t(double)> size) {
    Encoder([this, size](double setting) { return EncoderRun{EncoderOutput(request.picture, size(setting))}; });
  }

  test::TempDir work;
  test::FakeRunner runner;
  DiskFiles files;
  test::RecordingFrontEnd ui;
  // By default an NTSC MPEG-2 picture with room for 20,000 bytes. The name holds a space and a
  // dash to show that it is passed on unchanged, and the quarter turn shows up in the converter's
  // options.
  ConversionRequest request{"/pictures/-a photo.jpg", work.path(),
                            PictureRecord{.Kind = StreamKind::Mpeg2, .Width = 720, .Height = 480, .FrameRate = 29.97},
                            20000, {.rotation = 90}};
};

TEST_F(ConvertWithFakeRunnerTest, PreparesOnceThenEncodesAtEachSettingOfTheSearch) {
  EncoderWrites([](int rate) { return static_cast<size_t>(rate) * 3; });  // 7000 kbit/s: 21000 bytes
  const ConversionResult result = ConvertJpeg(request, runner, files, ui);
  ASSERT_EQ(result.outcome, ConversionResult::Outcome::Converted);
  EXPECT_LE(result.stream.Length, 20000);
  EXPECT_EQ(result.stream.Path, work.File("$jpg_res.m2v"));

  ASSERT_GE(runner.runs.size(), 4u);
  EXPECT_EQ(runner.Programs(0), "pvw32con");
  EXPECT_EQ(runner.runs[0].pipeline[0].args[0], "/pictures/-a photo.jpg") << "the name goes whole, as one argument";
  EXPECT_THAT(runner.runs[0].pipeline[0].args, ::testing::Contains("--r90"));
  EXPECT_EQ(runner.runs[0].pipeline[0].args.back(), "--S720,480") << "the size the second pass scales to";
  EXPECT_EQ(runner.Programs(1), "pvw32con");
  EXPECT_THAT(runner.runs[1].pipeline[0].args, ::testing::Contains("--X720"));
  for (size_t k = 2; k < runner.runs.size(); ++k) EXPECT_EQ(runner.Programs(k), "jpeg2yuv | mpeg2enc") << k;
  // NTSC comes from the picture's frame rate.
  EXPECT_THAT(runner.runs[2].pipeline[0].args, ::testing::Contains("-f29.97"));
    // The first rate is the one whose frame time carries the room's 20,000
  // bytes at 29.97 fps.
  EXPECT_THAT(runner.runs[2].pipeline[1].args, ::testing::ElementsAre("-f", "8", "-n", "n", "-b", "4795", "-r", "16",
                                                                      "-a", "2", "-v", "0", "-o", work.File("$jpg_res.m2v")));
  EXPECT_EQ(ui.log.front(), "Begin to convert JPEG image using Dichotomy method.");
  EXPECT_EQ(ui.log.back(), "Finished!");
}

TEST_F(ConvertWithFakeRunnerTest, APlainGreyPictureFitsAlthoughHighRatesGiveEqualSizes) {
  // A plain grey 256-colour picture into a PAL MPEG-2 picture whose room is
  // 16,014 bytes: the encoder is at its finest quantizer above 2400 kbit/s
  // (16,421 bytes at every such rate); below, the output shrinks.
  request.picture = {.Kind = StreamKind::Mpeg2, .Width = 720, .Height = 576, .FrameRate = 25.0};
  request.room = 16014;
  request.choices = {.colors = ConversionChoices::Colors::Palette256, .greyscale = true};
  EncoderWrites([](int rate) { return static_cast<size_t>(rate >= 2400 ? 16421 : 12802 + (rate - 1750) * 5); });
  const ConversionResult result = ConvertJpeg(request, runner, files, ui);
  ASSERT_EQ(result.outcome, ConversionResult::Outcome::Converted);
  EXPECT_THAT(runner.runs[0].pipeline[0].args, ::testing::IsSupersetOf({"--c256", "--g"}));
  EXPECT_LE(result.stream.Length, 16014);
  EXPECT_GE(result.stream.Length, 16014 * 99 / 100) << "within 1% of the room";
  EXPECT_EQ(files.Size(result.stream.Path), result.stream.Length) << "the chosen output is the one on disk";
  EXPECT_GE(std::count_if(ui.log.begin(), ui.log.end(),
                          [](const std::string& line) { return line.ends_with("file size= 16421"); }),
            2)
      << "two equal too-long sizes were met on the way";
  EXPECT_EQ(ui.log.back(), "Finished!");
}

TEST_F(ConvertWithFakeRunnerTest, TheEncoderGetsTheOriginalPicturesAspectCode) {
  // A 16:9 original: its sequence header's aspect code (3) goes to "-a".
  request.picture = {.StreamStart = 4, .Kind = StreamKind::Mpeg2, .Width = 720, .Height = 576, .FrameRate = 25.0};
  const test::Bytes wide = {0xEE, 0xEE, 0xEE, 0xEE, 0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x33};
  request.aspect_code = OriginalAspectCode(wide, request.picture);
  EXPECT_EQ(request.aspect_code, 3);
  EncoderWrites([](int rate) { return static_cast<size_t>(rate) * 4; });
  ConvertJpeg(request, runner, files, ui);
  ASSERT_GE(runner.runs.size(), 3u);
  const std::vector<std::string>& args = runner.runs[2].pipeline[1].args;
  const auto a = std::find(args.begin(), args.end(), "-a");
  ASSERT_NE(a, args.end());
  EXPECT_EQ(*(a + 1), "3");
}

// The code is the high half of the eighth byte from the stream start, and 1 to 4 are taken over.
// Anything else falls back to 2: another value, a different start code, a header of seven bytes, a
// start beyond the data, or a picture that is not MPEG-2.
TEST(OriginalAspectCode, TakesAValidCodeOfASequenceHeaderOnly) {
  const PictureRecord mpeg2{.StreamStart = 0, .Kind = StreamKind::Mpeg2};
  struct Case {
    const char* name;
    test::Bytes bytes;
    PictureRecord picture;
    int code;
  } cases[] = {
      {"4:3", {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x23}, mpeg2, 2},
      {"square samples", {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x13}, mpeg2, 1},
      {"2.21:1", {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x43}, mpeg2, 4},
      {"forbidden code 0", {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x03}, mpeg2, 2},
      {"reserved code 5", {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x53}, mpeg2, 2},
      {"no sequence header", {0, 0, 1, 0xB5, 0x2D, 0x02, 0x40, 0x33}, mpeg2, 2},
      {"cut short", {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40}, mpeg2, 2},
      {"past the end", {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x33}, {.StreamStart = 100, .Kind = StreamKind::Mpeg2}, 2},
      {"an MPEG-4 picture", {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x33}, {.StreamStart = 0, .Kind = StreamKind::Mpeg4}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(OriginalAspectCode(c.bytes, c.picture), c.code) << c.name;
}

TEST_F(ConvertWithFakeRunnerTest, Mpeg4PipesTheRawFrameThroughYuvtrimBeforeEncoding) {
  request.picture = {.Kind = StreamKind::Mpeg4, .Width = 352, .Height = 288, .FrameRate = 25.0};
  EncoderWrites([](double quantizer) { return static_cast<size_t>(40000 / quantizer) + 10; });
  const ConversionResult result = ConvertJpeg(request, runner, files, ui);
  ASSERT_EQ(result.outcome, ConversionResult::Outcome::Converted);
  EXPECT_EQ(result.stream.Start, 10) << "the encoder's header is not part of the stream";
  EXPECT_EQ(runner.Programs(2), "jpeg2yuv | yuvscaler | yuvtrim");
  EXPECT_EQ(runner.runs[2].redirection.stdout_file, work.File("$tmp.yuv"));
  EXPECT_EQ(runner.Programs(3), "xvid_encraw");
}

TEST_F(ConvertWithFakeRunnerTest, AnEncoderThatLeavesNothingEndsWithoutOutput) {
  const ConversionResult result = ConvertJpeg(request, runner, files, ui);
  EXPECT_EQ(result.outcome, ConversionResult::Outcome::NoOutput);
  EXPECT_EQ(runner.runs.size(), 3u) << "prepare twice, encode once";
  EXPECT_THAT(ui.log, ElementsAre("Begin to convert JPEG image using Dichotomy method."));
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
      {"exits 1 after a good-looking output", {good, {true, 1, {"mpeg2enc: rate control failed"}}},
       ConversionResult::Outcome::NoFit,
       {"Converting using bitrate 4795kbps - file size= 15000", "mpeg2enc failed with exit status 1.",
        "    mpeg2enc: rate control failed", sorry}},
      {"exits 0 with garbage", {garbage}, ConversionResult::Outcome::NoFit,
       {"Converting using bitrate 4795kbps - file size= 5000",
        "The output of mpeg2enc is not a complete MPEG2 stream: it does not begin with a sequence header 00 00 01 B3.",
        sorry}},
      {"cut short by a full disk", {test::Bytes(good.begin(), good.begin() + 4096)}, ConversionResult::Outcome::NoFit,
       {"Converting using bitrate 4795kbps - file size= 4096",
        "The output of mpeg2enc is not a complete MPEG2 stream: it does not end with the sequence end code 00 00 01 B7.",
        sorry}},
      {"another size", {test::SyntheticMpeg2Picture(352, 288, 0x23, 9000)}, ConversionResult::Outcome::NoFit,
       {"Converting using bitrate 4795kbps - file size= 9000",
        "The output of mpeg2enc is 352x288, 25.00 fps, not 720x480, 29.97 fps.", sorry}},
  };
  for (const Case& c : cases) {
    test::TempDir fresh;  // no output of an earlier case
    request.work_dir = fresh.path();
    runner.runs.clear();
    ui.log.clear();
    Encoder([&c](int) { return c.run; });
    const ConversionResult result = ConvertJpeg(request, runner, files, ui);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_THAT(ui.log, ::testing::IsSupersetOf(c.lines)) << c.name;
    auto at = ui.log.begin();
    for (const std::string& line : c.lines) {
      at = std::find(at, ui.log.end(), line);
      EXPECT_NE(at, ui.log.end()) << c.name << ": out of order: " << line;
    }
    EXPECT_THAT(ui.log, ::testing::Not(::testing::Contains("Finished!"))) << c.name;
  }
}

TEST_F(ConvertWithFakeRunnerTest, AFailureThatIsNotThePicturesSizeEndsTheSearchAtOnce) {
  // Each program of the MPEG-2 pipe fails in a way that no other rate would
  // mend: one attempt, its failure lines, then the reason; never "too long".
  const test::Bytes good = EncoderOutput(request.picture, 15000);
  struct Case {
    const char* name;
    std::vector<StageResult> results;  // jpeg2yuv, mpeg2enc
    std::optional<test::Bytes> output;
    std::string reason;
    std::vector<std::string> log;  // after "Begin to convert ..."
  } cases[] = {
      {"encoder missing", {{true, 128 + SIGPIPE, {}}, {false, -1, {}}}, std::nullopt,
       "The conversion stopped: mpeg2enc could not be started.",
       {"jpeg2yuv was ended by signal 13.", "mpeg2enc could not be started."}},
      {"encoder killed after a good-looking output", {{true, 0, {}}, {true, 128 + 9, {}}}, good,
       "The conversion stopped: mpeg2enc was ended by signal 9 (Killed).", {"mpeg2enc was ended by signal 9."}},
      {"reader killed", {{true, 128 + 15, {}}, {true, 1, {"mpeg2enc: end of input"}}}, std::nullopt,
       "The conversion stopped: jpeg2yuv was ended by signal 15 (Terminated).",
       {"jpeg2yuv was ended by signal 15.", "mpeg2enc failed with exit status 1.", "    mpeg2enc: end of input"}},
      {"time limit", {{true, 0, {}}, {true, 128 + 15, {}, true}}, std::nullopt,
       "The conversion stopped: mpeg2enc ran past the time limit.", {"mpeg2enc was ended by signal 15."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir fresh;
    request.work_dir = fresh.path();
    runner.runs.clear();
    ui.log.clear();
    runner.on_run = [&c](const std::vector<Stage>& pipeline, const Redirection&) {
      if (pipeline.back().program != "mpeg2enc") return std::vector<StageResult>(pipeline.size(), {true, 0, {}});
      if (c.output) WriteWholeFile(OutputOf(pipeline.back()), *c.output);
      return c.results;
    };
    const ConversionResult result = ConvertJpeg(request, runner, files, ui);
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::Stopped);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(runner.runs.size(), 3u) << "prepare twice, one attempt";
    std::vector<std::string> log = {"Begin to convert JPEG image using Dichotomy method."};
    log.insert(log.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(ui.log, log);
  }
}

// Files whose every write fails as on a full file system.
class FullDiskFiles : public DiskFiles {
 public:
  // Only writes through this object fail. The fake encoder writes to the disk directly, so its
  // output is still there to be read, while the conversion's own attempt to write meets the full
  // disk.
  void Write(const std::string& path, const std::vector<uint8_t>&) override {
    throw SystemIoError(path, 0, "cannot write", ENOSPC);
  }
};

TEST_F(ConvertWithFakeRunnerTest, AFailedAttemptInAFullWorkFolderIsNotTooLong) {
  // The encoder fails, or leaves nothing, or an empty or cut output, and
  // the work folder cannot take a fitting output: the search ends at once
  // with that reason, where it would otherwise go on to lower rates.
  const test::Bytes good = EncoderOutput(request.picture, 15000);
  const std::string reason = "The conversion stopped: the work folder " + work.path() +
                             " cannot take the encoder's output (cannot write: No space left on device). Free some space "
                             "there, or "
                             "set TMP to a folder with more room.";
  const EncoderRun runs[] = {
      {std::nullopt, {true, 1, {"mpeg2enc: write failed"}}},
      {test::Bytes{}},
      {test::Bytes(good.begin(), good.begin() + 4096)},
  };
  FullDiskFiles full;
  for (const EncoderRun& run : runs) {
    runner.runs.clear();
    ui.log.clear();
    Encoder([&run](int) { return run; });
    const ConversionResult result = ConvertJpeg(request, runner, full, ui);
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::Stopped);
    EXPECT_EQ(result.reason, reason);
    EXPECT_EQ(runner.runs.size(), 3u) << "one attempt";
  }
}

// A tmpfs of a few pages mounted for one test, and unmounted after it.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& dir, const char* size) : dir_(dir) {
    // Mounting needs rights that a normal test run may lack. A failure is kept as a flag, so that
    // the test can skip itself instead of failing.
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, (std::string("size=") + size).c_str()) == 0;
  }
  ~SmallTmpfs() {
    // Detaching removes the mount from the directory at once, even if something in it is still
    // open. A mount that did not succeed is left alone.
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST_F(ConvertWithFakeRunnerTest, AnEncoderCutShortByARealFullDiskStopsTheSearch) {
  // The work folder is an 8 KiB tmpfs: the encoder's 19,000-byte output
  // fits the 20,000-byte room but not the disk; the encoder writes what it
  // can and exits 0, as one that ignores its write errors would.
  test::TempDir mount_point;
  SmallTmpfs tmpfs(mount_point.path(), "8k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (it needs root): the full-disk case is not run";
  request.work_dir = mount_point.path();
  const test::Bytes stream = EncoderOutput(request.picture, 19000);
  const std::string output = mount_point.File("$jpg_res.m2v");
  Encoder([&](int) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    size_t written = 0;
    while (fd >= 0 && written < stream.size()) {
      const ssize_t n = ::write(fd, stream.data() + written, stream.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    EXPECT_LT(written, stream.size()) << "the disk was not full";
    return EncoderRun{};
  });
  const ConversionResult result = ConvertJpeg(request, runner, files, ui);
  EXPECT_EQ(result.outcome, ConversionResult::Outcome::Stopped);
  EXPECT_THAT(result.reason, ::testing::HasSubstr("No space left on device"));
  EXPECT_THAT(result.reason, ::testing::HasSubstr(mount_point.path()));
  EXPECT_EQ(runner.runs.size(), 3u) << "one attempt";
  EXPECT_THAT(ui.log, ::testing::Not(::testing::Contains("Finished!")));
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
    ui.log.clear();
    runner.on_run = [&](const std::vector<Stage>&, const Redirection&) {
      return runner.runs.size() == c.failing_run + 1 ? std::vector<StageResult>{c.result} : std::vector<StageResult>{};
    };
    const ConversionResult result = ConvertJpeg(request, runner, files, ui);
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::NoOutput) << c.name;
    EXPECT_EQ(runner.runs.size(), c.failing_run + 1) << c.name << ": nothing runs after the failed pass";
    EXPECT_EQ(ui.log, c.log) << c.name;
  }
}

TEST_F(ConvertWithFakeRunnerTest, AFailingRawPipeSkipsTheMpeg4Encoder) {
  request.picture = {.Kind = StreamKind::Mpeg4, .Width = 352, .Height = 288, .FrameRate = 25.0};
  runner.on_run = [](const std::vector<Stage>& pipeline, const Redirection&) {
    std::vector<StageResult> results(pipeline.size(), StageResult{true, 0, {}});
    if (pipeline.size() == 3) results[1] = {true, 1, {"yuvscaler: bad header"}};
    return results;
  };
  const ConversionResult result = ConvertJpeg(request, runner, files, ui);
  EXPECT_EQ(result.outcome, ConversionResult::Outcome::NoOutput);
  ASSERT_EQ(runner.runs.size(), 3u);
  EXPECT_EQ(runner.Programs(2), "jpeg2yuv | yuvscaler | yuvtrim");
  EXPECT_THAT(ui.log, ElementsAre("Begin to convert JPEG image using Dichotomy method.",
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
  ConvertJpeg(request, runner, files, ui);
  ASSERT_FALSE(prepared_present.empty());
  EXPECT_FALSE(prepared_present[0]);
}

TEST_F(ConvertWithFakeRunnerTest, ARoomOfZeroOrLessRunsNothing) {
  for (int32_t room : {0, -1, -70000}) {
    runner.runs.clear();
    ui.log.clear();
    request.room = room;
    EncoderWrites([](int rate) { return static_cast<size_t>(rate); });
    const ConversionResult result = ConvertJpeg(request, runner, files, ui);
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::NoRoom) << room;
    EXPECT_TRUE(runner.runs.empty()) << room << ": not even the converter";
    EXPECT_TRUE(ui.log.empty()) << room;
  }
}

TEST_F(ConvertWithFakeRunnerTest, TheRawMpeg4FrameIsMadeOnceAndTheChosenOutputIsTheOneHandedOn) {
  // Too long below quantizer 22, fitting from 22 on with 91% of the room, a
  // length that hardly follows the quantizer on either side: from the finest
  // quantizer the aimed search halves once its aims stay on one side, finds
  // 22 with 21 too long, and tries three quantizers between them, since 22
  // leaves more than 5% of the room, all too long; it ends on 22, encoded
  // before them, whose outputs overwrote the file.
  request.picture = {.Kind = StreamKind::Mpeg4, .Width = 352, .Height = 288, .FrameRate = 25.0};
  request.room = 1000;
  auto size_of = [](double q) { return static_cast<size_t>(q < 22 ? 2000 + 21 - q : 900 + 31 - q); };
  EncoderWrites(size_of);
  const ConversionResult result = ConvertJpeg(request, runner, files, ui);
  ASSERT_EQ(result.outcome, ConversionResult::Outcome::Converted);

  std::vector<std::string> programs, quantizers;
  for (size_t k = 0; k < runner.runs.size(); ++k) {
    programs.push_back(runner.Programs(k));
    const auto& args = runner.runs[k].pipeline.back().args;
    if (const auto cq = std::find(args.begin(), args.end(), "-cq"); cq != args.end()) quantizers.push_back(*(cq + 1));
  }
  EXPECT_THAT(std::vector<std::string>(programs.begin(), programs.begin() + 3),
              ElementsAre("pvw32con", "pvw32con", "jpeg2yuv | yuvscaler | yuvtrim"));
  EXPECT_EQ(std::count(programs.begin(), programs.end(), "jpeg2yuv | yuvscaler | yuvtrim"), 1);
  EXPECT_EQ(std::count(programs.begin(), programs.end(), "xvid_encraw"), static_cast<long>(programs.size()) - 3);
  EXPECT_THAT(quantizers, ElementsAre("1", "3", "8", "20", "26", "25", "24", "22", "21", "21.907", "21.995", "21.999"));
  EXPECT_EQ(result.stream.Length, static_cast<int32_t>(size_of(22)) - 10);
  EXPECT_EQ(ReadWholeFile(result.stream.Path), EncoderOutput(request.picture, size_of(22)))
      << "the quantizer-22 output, not the last one made";
  EXPECT_EQ(ui.log.back(), "Finished!");
}

}  // namespace
}  // namespace mirvane
