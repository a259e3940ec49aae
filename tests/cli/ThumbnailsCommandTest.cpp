// mirvane-cli thumbnails, run as a program on the demo firmware and on a
// firmware with a damaged picture: one PNG per picture named by its number,
// the placeholder, the refused outputs, the exit statuses.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/FileIo.h"
#include "support/FirmwareComposer.h"
#include "support/RunProgram.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

class ThumbnailsCommandTest : public ::testing::Test {
 protected:
  test::ProgramResult Thumbnails(const std::string& firmware, const std::string& dir) {
    return test::RunProgram("mirvane-cli", {"thumbnails", firmware, "--output", dir}, "", {{"TMP", tmp.path()}});
  }
  // Width and height as ffprobe reads them, "W,H".
  static std::string SizeOf(const std::string& png) {
    auto r = test::RunProgram("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "stream=width,height", "-of",
                                                   "csv=p=0", png});
    return r.out.substr(0, r.out.find('\n'));
  }
  // How many distinct colours the picture has (ffmpeg's decode, RGB).
  static size_t Colours(const std::string& png) {
    auto r = test::RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    std::set<std::string> seen;
    for (size_t k = 0; k + 3 <= r.out.size(); k += 3) seen.insert(r.out.substr(k, 3));
    return seen.size();
  }
  static std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
  }

  test::TempDir files;
  test::TempDir tmp;
};

TEST_F(ThumbnailsCommandTest, EveryPictureOfTheDemoGetsItsPngAtTvShape) {
  const std::string firmware = MIRVANE_BUILD_DIR "/demo/demo.bin";
  const Bytes before = ReadWholeFile(firmware);
  const std::string dir = files.File("thumbs");  // made by the command
  auto r = Thumbnails(firmware, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(Names(dir), UnorderedElementsAre("1.png", "2.png", "3.png")) << "no temporary file is left";
  for (const char* name : {"1.png", "2.png", "3.png"}) {
    EXPECT_EQ(SizeOf(dir + "/" + name), "192,144") << name;  // 4:3 at 144 lines
    EXPECT_GT(Colours(dir + "/" + name), 100u) << name;
  }
  EXPECT_THAT(r.out, HasSubstr("Thumbnail of picture #3 saved as " + dir + "/3.png."));
  EXPECT_EQ(ReadWholeFile(firmware), before);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "the work directory is gone";
}

TEST_F(ThumbnailsCommandTest, ADamagedPictureGetsAPlainPlaceholder) {
  test::FirmwareComposer fw(0x30000, 0x00);
  fw.PlaceMpeg2(0x1000, test::ReadTestData("small_176x144.m2v"), {.zero_fill = 2, .after = 0x5A});
  fw.PlaceMpeg2(0x8000, test::SyntheticMpeg2(720, 576, 0x23, 3000), {.zero_fill = 2, .after = 0x5A});
  const std::string firmware = files.Write("damaged.bin", fw.bytes());
  const std::string dir = files.File("out");
  std::filesystem::create_directory(dir);
  auto r = Thumbnails(firmware, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(Names(dir), UnorderedElementsAre("1.png", "2.png"));
  EXPECT_GT(Colours(dir + "/1.png"), 10u);
  EXPECT_EQ(SizeOf(dir + "/2.png"), "192,144");
  EXPECT_EQ(Colours(dir + "/2.png"), 1u);
  EXPECT_THAT(r.out, HasSubstr("Picture #2 could not be decoded; " + dir + "/2.png is a plain placeholder."));
}

// The firmware (or its backup) at one of the names: refused before any file
// is written; no picture, or an output that is not a directory: no result.
TEST_F(ThumbnailsCommandTest, RefusedOutputsWriteNothing) {
  const Bytes demo = ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin");
  struct Case {
    const char* name;
    const char* firmware_name;  // in the output directory
    const char* backup_name;    // beside the firmware, "" for none
    int status;
  } cases[] = {
      {"the firmware as 2.png", "2.png", "", 4},
      {"its backup as 3.png", "fw.bin", "3.png", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string firmware = dir.Write(c.firmware_name, demo);
    if (*c.backup_name) {
      // A backup as a replacement keeps it: NAME.orig; here a link named 3.png.
      dir.Write("fw.bin.orig", demo);
      std::filesystem::create_hard_link(dir.File("fw.bin.orig"), dir.File(c.backup_name));
    }
    const auto names_before = Names(dir.path());
    auto r = Thumbnails(firmware, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(ReadWholeFile(firmware), demo);
    EXPECT_EQ(Names(dir.path()).size(), names_before.size()) << "nothing was written";
  }
  const std::string empty = files.Write("empty.bin", Bytes(0x1000, 0x00));
  EXPECT_EQ(Thumbnails(empty, files.File("none")).status, 1);
  EXPECT_FALSE(std::filesystem::exists(files.File("none")));
  const std::string plain = files.Write("plain-file", Bytes{1});
  EXPECT_EQ(Thumbnails(MIRVANE_BUILD_DIR "/demo/demo.bin", plain).status, 4);
}

}  // namespace
}  // namespace mirvane
