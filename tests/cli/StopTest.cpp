// mirvane-cli under stop signals and time limits, during a JPEG conversion
// whose encoder hangs: the command ends with 128 + the signal (or fails at
// the limit), the encoder is ended, the firmware is as it was, and neither a
// file beside it nor the work directory is left.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/FileIo.h"
#include "support/RunProgram.h"
#include "support/SyntheticStreams.h"
#include "support/ProcessEnded.h"
#include "support/TempDir.h"

extern char** environ;

namespace mirvane::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;


class StopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"pvw32con", "jpeg2yuv", "yuvscaler", "yuvtrim", "xvid_encraw"})
      std::filesystem::create_symlink(std::string(MIRVANE_BUILD_DIR) + "/" + name, tools.File(name));
    firmware_bytes = ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin");
    firmware = files.Write("fw.bin", firmware_bytes);
    pid_file = work.File("encoder.pid");
  }

  // The encoder stand-in: notes its process id, waits `seconds` (for ever
  // when negative), then runs the real encoder.
  void Encoder(double seconds) {
    const std::string real = std::filesystem::canonical(MIRVANE_BUILD_DIR "/mpeg2enc").string();
    const std::string script = "#!/bin/sh\necho $$ > " + pid_file + "\n" +
                               (seconds < 0 ? std::string("exec sleep 1000\n")
                                            : "sleep " + std::to_string(seconds) + "\nexec " + real + " \"$@\"\n");
    tools.Write("mpeg2enc", std::vector<uint8_t>(script.begin(), script.end()));
    std::filesystem::permissions(tools.File("mpeg2enc"), std::filesystem::perms::owner_all);
  }

  std::vector<std::string> ReplaceArgs() const {
    return {"replace", firmware, "--picture", "1", "--source", MIRVANE_TEST_DATA "/photo_640x480.jpg", "--tools",
            tools.path()};
  }

  pid_t EncoderPid() const {
    std::ifstream in(pid_file);
    pid_t pid = 0;
    in >> pid;
    return pid;
  }

  // Starts a program of the build directory with TMP pointing into `tmp`,
  // its output going nowhere.
  pid_t Start(const std::string& name, std::vector<std::string> args,
              const std::vector<std::string>& extra_env = {}) const {
    const std::string program = MIRVANE_BUILD_DIR "/" + name;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = extra_env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("TMP=", 0) != 0) env_text.emplace_back(*e);
    env_text.push_back("TMP=" + tmp.path());
    std::vector<char*> envp;
    for (std::string& text : env_text) envp.push_back(text.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  // The exit status of a child, or -1 when a signal ended it.
  static int Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // The firmware as it was, nothing beside it, no work directory left.
  void ExpectNothingChanged() const {
    EXPECT_EQ(ReadWholeFile(firmware), firmware_bytes);
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(files.path()))
      beside.push_back(entry.path().filename().string());
    EXPECT_THAT(beside, ::testing::ElementsAre("fw.bin"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  }

  TempDir files;  // the firmware's folder
  TempDir tools;
  TempDir tmp;    // $TMP of the program: its work directory goes here
  TempDir work;   // the test's own notes
  std::vector<uint8_t> firmware_bytes;
  std::string firmware;
  std::string pid_file;
};

TEST_F(StopTest, EachStopSignalDuringAConversionEndsTheRunCleanly) {
  Encoder(-1);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    std::filesystem::remove(pid_file);
    const pid_t cli = Start("mirvane-cli", ReplaceArgs());
    for (int waited = 0; EncoderPid() == 0 && waited < 3000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t encoder = EncoderPid();
    ASSERT_GT(encoder, 0) << "the encoder never started";
    ASSERT_EQ(::kill(cli, signal), 0);
    EXPECT_EQ(Wait(cli), 128 + signal);
    EXPECT_TRUE(ProcessEnded(encoder));
    ExpectNothingChanged();
  }
}

// The window ends on the same signals, with the same status, and takes its
// work directory with it.
TEST_F(StopTest, TheWindowEndsOnAStopSignalAndLeavesNoWorkDirectory) {
  if (!std::filesystem::exists(MIRVANE_BUILD_DIR "/mirvane")) GTEST_SKIP() << "built without the window";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t window = Start("mirvane", {firmware}, {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_GT(window, 0);
    // The work directory is made before the window shows.
    for (int waited = 0; std::filesystem::is_empty(tmp.path()) && waited < 3000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(std::filesystem::is_empty(tmp.path()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its event loop runs
    ASSERT_EQ(::kill(window, signal), 0);
    EXPECT_EQ(Wait(window), 128 + signal);
    ExpectNothingChanged();
  }
}

// A reader that goes away early: the next write raises SIGPIPE.
TEST_F(StopTest, AClosedPipeEndsTheAnalysisWithItsSignal) {
  // Far more log than a pipe holds.
  const std::string path = work.Write("hostile.bin", RepeatedSequenceHeaders(8u << 20));
  const std::string status_file = work.File("status");
  const std::string command = "{ '" MIRVANE_BUILD_DIR "/mirvane-cli' analyze '" + path + "'; echo $? > '" +
                              status_file + "'; } | head -1 > /dev/null";
  const ProgramResult r = RunProgram("/bin/sh", {"-c", command}, "", {{"TMP", tmp.path()}});
  std::ifstream in(status_file);
  int status = -1;
  in >> status;
  EXPECT_EQ(status, 128 + SIGPIPE);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "the work directory is removed";
}

TEST_F(StopTest, AnEncoderPastTheTimeLimitIsEndedAndTheAttemptFails) {
  Encoder(-1);
  std::vector<std::string> args = ReplaceArgs();
  args.insert(args.begin(), {"--timeout", "1"});
  const ProgramResult r = RunProgram("mirvane-cli", args, "", {{"TMP", tmp.path()}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.out, HasSubstr("mpeg2enc did not finish within 1 s: it was ended\n"));
  // The time limit says nothing about the picture's size: the search stops
  // at once and says why.
  EXPECT_THAT(r.err, HasSubstr("Error!: The conversion stopped: mpeg2enc ran past the time limit."));
  EXPECT_TRUE(ProcessEnded(EncoderPid()));
  ExpectNothingChanged();
}

TEST_F(StopTest, ASlowEncoderWithinTheTimeLimitCompletes) {
  Encoder(0.2);
  std::vector<std::string> args = ReplaceArgs();
  args.insert(args.end(), {"--timeout", "20"});
  const ProgramResult r = RunProgram("mirvane-cli", args, "", {{"TMP", tmp.path()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("did not finish")));
  EXPECT_THAT(r.out, HasSubstr("All operations completed successfully!"));
  EXPECT_NE(ReadWholeFile(firmware), firmware_bytes);
}

}  // namespace
}  // namespace mirvane::test
