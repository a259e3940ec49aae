// mirvane-cli restore: the original kept beside the firmware put back, all or
// nothing, also when the run is killed at any moment.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "platform/FileIo.h"
#include "support/RunProgram.h"

namespace mirvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class RestoreCliTest : public ::testing::Test {
 protected:
  ProgramResult Cli(const std::vector<std::string>& args) {
    return RunProgram("mirvane-cli", args, "", {{"TMP", tmp.path()}});
  }
  // Replaces picture 1, so that fw.bin.orig holds the original.
  void ReplaceOnce() {
    const ProgramResult r = Cli({"replace", firmware, "--picture", "1", "--source", source, "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    replaced = files.Read("fw.bin");
  }

  TempDir files;
  TempDir tmp;
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const std::string firmware = files.Write("fw.bin", f.fw.bytes());
  const std::string source = files.Write("new.m2v", ReadTestData("small_176x144.m2v"));
  Bytes replaced;
};

TEST_F(RestoreCliTest, TheOriginalGoesBackAndStaysKept) {
  ReplaceOnce();
  const ProgramResult r = Cli({"restore", firmware});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Restoring the original firmware from fw.bin.orig...\n"
                               "The original firmware is back in place of fw.bin, from fw.bin.orig (which stays "
                               "kept).\n"));
  EXPECT_THAT(r.out, HasSubstr("Search complete!\n")) << "analysed again";
  EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes());
  EXPECT_EQ(files.Read("fw.bin.orig"), f.fw.bytes());
  EXPECT_FALSE(fs::exists(files.File("fw.bin.replaced")));

  // The restored file is its backup's original again: the next replacement
  // keeps that backup instead of making another.
  const ProgramResult again = Cli({"replace", firmware, "--picture", "1", "--source", source, "--force"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(again.out, HasSubstr("The original firmware is still kept as fw.bin.orig"));
  EXPECT_FALSE(fs::exists(files.File("fw.bin.orig.1")));
}

TEST_F(RestoreCliTest, WithoutAnOriginalOfThisFileNothingIsRestored) {
  struct Case {
    const char* name;
    std::function<void()> setup;
  } cases[] = {
      {"no backup at all", [] {}},
      {"a backup that is not this file's original",
       [&] { files.Write("fw.bin.orig", Bytes(f.fw.size(), 0x11)); }},
      {"the file changed since its backup was made",
       [&] {
         ReplaceOnce();
         Bytes other = files.Read("fw.bin");
         other[0x1000] ^= 0x01;
         files.Write("fw.bin", other);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(files.path()))
      if (entry.path().filename() != "new.m2v") fs::remove(entry.path());
    files.Write("fw.bin", f.fw.bytes());
    c.setup();
    const Bytes before = files.Read("fw.bin");
    const ProgramResult r = Cli({"restore", firmware});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr("ERROR!: No original of fw.bin is kept beside it"));
    EXPECT_EQ(files.Read("fw.bin"), before);
    EXPECT_FALSE(fs::exists(files.File("fw.bin.replaced")));
  }
}

TEST_F(RestoreCliTest, AKilledRestoreLeavesEitherFileWhole) {
  ReplaceOnce();
  const std::string program = std::string(MIRVANE_BUILD_DIR) + "/mirvane-cli";
  // How long a whole restore takes here, to kill the runs across all of it.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Cli({"restore", firmware}).status, 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  std::mt19937 random(20261216);
  int restored = 0, kept = 0;
  for (int run = 0; run < 40; ++run) {
    // The firmware replaced again (its original stays kept), then a restore
    // killed at a random moment of its run.
    if (files.Read("fw.bin") == f.fw.bytes()) {
      ASSERT_EQ(Cli({"replace", firmware, "--picture", "1", "--source", source, "--force"}).status, 0);
    }
    ASSERT_EQ(files.Read("fw.bin"), replaced);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("TMP", tmp.path().c_str(), 1);
      if (!::freopen("/dev/null", "w", stdout) || !::freopen("/dev/null", "w", stderr)) ::_exit(126);
      ::execl(program.c_str(), program.c_str(), "restore", firmware.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (took.count() + 1)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    SCOPED_TRACE("run " + std::to_string(run));
    const Bytes after = files.Read("fw.bin");
    EXPECT_TRUE(after == f.fw.bytes() || after == replaced) << "the firmware is one whole file or the other";
    EXPECT_EQ(files.Read("fw.bin.orig"), f.fw.bytes());
    if (fs::exists(files.File("fw.bin.replaced"))) {
      EXPECT_EQ(files.Read("fw.bin.replaced"), replaced);
    }
    if (after == replaced) {
      // Killed before its commit: the next restore does the whole work.
      ++kept;
      const ProgramResult finish = Cli({"restore", firmware});
      EXPECT_EQ(finish.status, 0) << finish.err;
      EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes());
      EXPECT_FALSE(fs::exists(files.File("fw.bin.replaced")));
    } else {
      ++restored;
    }
    fs::remove(files.File("fw.bin.replaced"));
    // A restore killed after its commit but before its record may leave the
    // record one version behind: then a later replacement keeps a second
    // backup of the same original, never none.
    fs::remove(files.File("fw.bin.orig.1"));
    fs::remove(files.File(".fw.bin.orig.1.mirvane"));
  }
  // Not a check: where the kills landed, for whoever reads the log.
  std::cout << "killed runs: " << restored << " restored, " << kept << " left as they were\n";
}

}  // namespace
}  // namespace mirvane::test
