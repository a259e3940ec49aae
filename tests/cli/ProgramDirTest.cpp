// mirvane-cli run from another directory: the external programs come from
// the program's own directory, never from the current one; --tools names
// another; a missing program's log names the directory searched.

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

class ProgramDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Decoys under every name a command starts: each leaves a mark when run.
    for (const char* name : {"mpeg2decode", "mpeg4decode", "pvw32con", "jpeg2yuv", "yuvscaler", "mpeg2enc",
                             "xvid_encraw", "yuvtrim"}) {
      const std::string path = cwd.File(name);
      std::ofstream(path) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran-" << name << "\"\nexit 1\n";
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
  }
  test::ProgramResult Cli(const std::vector<std::string>& args) {
    return test::RunProgram(MIRVANE_BUILD_DIR "/mirvane-cli", args, "", {{"TMP", tmp.path()}}, cwd.path());
  }
  bool DecoyRan() const {
    for (const auto& entry : std::filesystem::directory_iterator(cwd.path()))
      if (entry.path().filename().string().rfind("ran-", 0) == 0) return true;
    return false;
  }

  test::TempDir cwd, tmp, files;
  const std::string demo = MIRVANE_BUILD_DIR "/demo/demo.bin";
};

TEST_F(ProgramDirTest, DecodersComeFromTheProgramsDirectoryNotTheCurrentOne) {
  for (const char* picture : {"1", "3"}) {  // MPEG-2 and MPEG-4
    auto r = Cli({"tga", demo, "--picture", picture, "--output", files.File(std::string("p") + picture)});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(r.out, EndsWith(std::string("Original TGA picture #") + picture + " saved.\n"));
    EXPECT_GT(test::TempDir::FileSize(files.File(std::string("p") + picture + ".tga")), 720 * 480 * 3);
  }
  EXPECT_FALSE(DecoyRan());
}

TEST_F(ProgramDirTest, ToolsOptionNamesTheDirectoryAndTheLogSaysWhichOneWasSearched) {
  // A relative --tools is taken from the current directory, as typed.
  auto r = Cli({"tga", demo, "--picture", "1", "--output", files.File("p"), "--tools", "."});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::filesystem::exists(cwd.File("ran-mpeg2decode"))) << "the decoy was named with --tools";

  test::TempDir empty;
  r = Cli({"tga", demo, "--picture", "1", "--output", files.File("p"), "--tools", empty.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr("Cannot start " + empty.path() + "/mpeg2decode: No such file or directory\n"
                               "External programs are looked for in " + empty.path() +
                               " (--tools DIR names another directory)\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("saved.")));
}

TEST(ProgramVersion, BothProgramsPrintTheirNameAndTheProjectVersion) {
  auto cli = test::RunProgram("mirvane-cli", {"--version"});
  EXPECT_EQ(cli.status, 0);
  EXPECT_EQ(cli.out, "mirvane-cli " MIRVANE_VERSION "\n");
  if (!std::filesystem::exists(MIRVANE_BUILD_DIR "/mirvane")) GTEST_SKIP() << "the desktop program is not built";
  // No display needed: the version is printed before any window exists.
  auto gui = test::RunProgram("mirvane", {"--version"}, "", {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
  EXPECT_EQ(gui.status, 0) << gui.err;
  EXPECT_EQ(gui.out, "mirvane " MIRVANE_VERSION "\n");
}

// The desktop program's help needs no display either, and starts no window.
TEST(ProgramVersion, TheDesktopProgramsHelpNeedsNoDisplay) {
  if (!std::filesystem::exists(MIRVANE_BUILD_DIR "/mirvane")) GTEST_SKIP() << "the desktop program is not built";
  for (const char* option : {"--help", "-h"}) {
    auto gui = test::RunProgram("mirvane", {option}, "", {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(gui.status, 0) << option << "\n" << gui.err;
    EXPECT_THAT(gui.out, HasSubstr("Usage: ")) << option;
    for (const char* listed : {"--tools", "--timeout", "--version", "--screenshot", "FIRMWARE"})
      EXPECT_THAT(gui.out, HasSubstr(listed)) << option;
  }
}

}  // namespace
}  // namespace mirvane
