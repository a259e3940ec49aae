// The process runner: programs started from a tools directory of symbolic
// links to system programs, alone and joined by pipes.

#include "platform/ProcessRunner.h"

#include <fcntl.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Cancellation.h"
#include "platform/IoError.h"
#include "support/RecordingFrontEnd.h"
#include "support/ProcessEnded.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The iterator range keeps zero bytes, so whatever a program wrote is compared in full.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class ProcessRunnerTest : public ::testing::Test {
 protected:
  // The first directory that has a program wins. The break matters where both directories hold the
  // same name: a second link under it would make create_symlink throw.
  void SetUp() override {
    for (const char* name : {"cat", "tr", "head", "printf", "ls", "true", "false", "touch"}) {
      for (const char* dir : {"/usr/bin/", "/bin/"}) {
        if (std::filesystem::exists(std::string(dir) + name)) {
          std::filesystem::create_symlink(std::string(dir) + name, tools.File(name));
          break;
        }
      }
    }
  }

  // Builds a new runner for each call and leaves its time limit at the default. Tests that need
  // another limit construct ProcessRunner themselves.
  std::vector<StageResult> Run(const std::vector<Stage>& pipeline, const Redirection& redirection = {}) {
    return ProcessRunner(tools.path()).Run(pipeline, redirection, ui);
  }

  test::TempDir tools;  // the AppDir
  // Inputs, outputs and process id files stay out of the tools directory, so none of them can be
  // started as a program.
  test::TempDir files;
  // The log grows over all runs of one test, so a test that checks it after each round clears it
  // first.
  test::RecordingFrontEnd ui;
};

// The unknown option makes head complain on standard error, so the empty log at the end also
// covers a program that had something to say.
TEST_F(ProcessRunnerTest, SingleProgramExitStatusAndHiddenEnds) {
  struct Case {
    Stage stage;
    int status;
  } cases[] = {
      {{"true", {}}, 0},
      {{"false", {}}, 1},
      // Without a redirection standard input is empty, so cat ends at once.
      {{"cat", {}}, 0},
      {{"head", {"--no-such-option"}}, 1},
  };
  for (const Case& c : cases) {
    auto results = Run({c.stage});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].started) << c.stage.program;
    EXPECT_EQ(results[0].exit_status, c.status) << c.stage.program;
  }
  EXPECT_THAT(ui.log, IsEmpty()) << "the programs' own output goes nowhere near the log";
}

TEST_F(ProcessRunnerTest, ArgumentsArriveUnchanged) {
  const std::string long_argument(4000, 'x');
  // The first entry is printf's format, which printf applies again for each further argument.
  // Every argument thus comes out bracketed on its own line: "two words" gives "[two words]" and
  // the empty one "[]". An argument that was split, expanded or dropped would change the output.
  const std::vector<std::string> args = {"[%s]\n", "two words", "\"double\"", "'single'", "back\\slash",
                                         "$HOME", "*", "", "a;b|c>d", long_argument};
  const std::string out = files.File("out.txt");
  Run({{"printf", args}}, {.stdout_file = out});
  std::string expected;
  for (size_t k = 1; k < args.size(); ++k) expected += "[" + args[k] + "]\n";
  EXPECT_EQ(Text(files.Read("out.txt")), expected);
}

TEST_F(ProcessRunnerTest, ThreeStagePipelineWithRedirections) {
  std::string input;
  // The lines add up to 538890 bytes, against the 64 KiB a Linux pipe holds by default, so the
  // stages have to run at the same time.
  for (int k = 0; k < 50000; ++k) input += "line " + std::to_string(k) + "\n";  // beyond a pipe's buffer
  const std::string in = files.Write("in.txt", Bytes(input));
  const std::string out = files.File("out.txt");

  auto results = Run({{"cat", {}}, {"tr", {"a-z", "A-Z"}}, {"head", {"-n", "2"}}}, {in, out});

  EXPECT_EQ(Text(files.Read("out.txt")), "LINE 0\nLINE 1\n");
  ASSERT_EQ(results.size(), 3u);
  // Only the last stage's status is checked below. head leaves after two lines, so cat and tr may
  // be ended by the broken pipe while they still write.
  for (const StageResult& r : results) EXPECT_TRUE(r.started);
  EXPECT_EQ(results[2].exit_status, 0);
  EXPECT_THAT(ui.log, IsEmpty());
}

TEST_F(ProcessRunnerTest, ProgramThatCannotStartLogsOneLineAndThePipelineEnds) {
  const std::string input(1 << 20, 'a');  // more than a pipe holds: a writer into nothing must not block
  const std::string in = files.Write("in.txt", Bytes(input));
  const std::string missing = tools.File("missing");
  for (size_t position = 0; position < 3; ++position) {
    std::vector<Stage> pipeline = {{"cat", {}}, {"tr", {"a", "b"}}, {"cat", {}}};
    pipeline[position] = {"missing", {"-x"}};
    ui.log.clear();
    auto results = Run(pipeline, {in, files.File("out.txt")});
    EXPECT_THAT(ui.log, ElementsAre("Cannot start " + missing + ": No such file or directory",
                                        "External programs are looked for in " + tools.path() +
                                            " (--tools DIR names another directory)"))
        << "position " << position;
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(results[k].started, k != position) << position;
    // A real exit status is never negative, so -1 cannot be mistaken for one.
    EXPECT_EQ(results[position].exit_status, -1);
    EXPECT_EQ(Text(files.Read("out.txt")), "") << "position " << position;
  }

  // With the missing program in the middle, the stage after it still runs.
  auto results = Run({{"cat", {}}, {"missing", {}}, {"printf", {"after"}}}, {in, files.File("out.txt")});
  // printf does not read its input, so it succeeds although the stage before it never ran.
  EXPECT_EQ(Text(files.Read("out.txt")), "after");
  EXPECT_EQ(results[2].exit_status, 0);
}

TEST_F(ProcessRunnerTest, ReasonOfAFailedStartIsTheSystemsText) {
  // The file is written without an execute bit and copy_file carries its mode over, so "plain" is
  // found but may not be run.
  files.Write("not-executable", Bytes("#!/bin/sh\n"));
  std::filesystem::copy_file(files.File("not-executable"), tools.File("plain"));
  std::filesystem::create_directory(tools.File("directory"));
  Run({{"plain", {}}});
  Run({{"directory", {}}});
  if (::geteuid() != 0) {
    EXPECT_THAT(ui.log, ElementsAre("Cannot start " + tools.File("plain") + ": Permission denied",
                                        SearchedDirectoryLine(tools.path()),
                                        "Cannot start " + tools.File("directory") + ": Permission denied",
                                        SearchedDirectoryLine(tools.path())));
  } else {
    // Two failed starts log two lines each; as root only that count is checked, not the wording.
    EXPECT_EQ(ui.log.size(), 4u);
  }
}

TEST_F(ProcessRunnerTest, ChildrenInheritOnlyTheirStandardDescriptors) {
  // A descriptor the caller left inheritable, and the pipe between the stages.
  const int leaky = ::open("/dev/null", O_RDONLY);
  // Without an open descriptor there would be nothing to leak, and the check below would prove
  // nothing.
  ASSERT_GE(leaky, 0);
  Run({{"ls", {"/proc/self/fd"}}, {"cat", {}}}, {.stdout_file = files.File("fds.txt")});
  ::close(leaky);
  // 3 is the descriptor ls itself opens to read the directory.
  EXPECT_EQ(Text(files.Read("fds.txt")), "0\n1\n2\n3\n");
}

TEST_F(ProcessRunnerTest, RedirectionThatCannotBeOpenedStartsNothing) {
  const std::string marker = files.File("marker");
  // touch would leave the marker behind if it ran, so one look at the end covers both failed
  // redirections.
  EXPECT_THROW(Run({{"touch", {marker}}}, {.stdin_file = files.File("missing.txt")}), IoError);
  EXPECT_THROW(Run({{"touch", {marker}}}, {.stdout_file = files.File("no/such/dir/out")}), IoError);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_THAT(ui.log, IsEmpty());
}

// Writes a script into the tools directory.
void Script(const test::TempDir& tools, const std::string& name, const std::string& body) {
  tools.Write(name, Bytes("#!/bin/sh\n" + body));
  // The system starts a #! script only if it has an execute bit; owner_all replaces the mode with
  // 0700.
  std::filesystem::permissions(tools.File(name), std::filesystem::perms::owner_all);
}

TEST_F(ProcessRunnerTest, EachStageKeepsTheEndOfItsStandardError) {
  // Far more than a pipe holds: the program must never block on it.
  Script(tools, "noisy", "i=0; while [ $i -lt 30000 ]; do echo \"noise $i\"; i=$((i+1)); done >&2\n"
                         "echo 'last words' >&2; exit 3\n");
  // $$ is the shell's own process id, so the script ends by a signal and not by an exit.
  Script(tools, "killed", "echo 'about to go' >&2; kill -9 $$\n");
  const std::string out = files.File("out.txt");
  auto results = Run({{"printf", {"through"}}, {"noisy", {}}, {"ls", {"/no/such/entry"}}}, {.stdout_file = out});
  ASSERT_EQ(results.size(), 3u);
  // noisy never reads its input, but the seven bytes of "through" fit in the pipe, so printf still
  // ends normally.
  EXPECT_EQ(results[0].exit_status, 0);
  EXPECT_THAT(results[0].error_lines, IsEmpty());
  EXPECT_EQ(results[1].exit_status, 3);
  // Of 30001 lines only the last three are kept, in the order they were written.
  EXPECT_THAT(results[1].error_lines, ElementsAre("noise 29998", "noise 29999", "last words"));
  EXPECT_EQ(results[2].exit_status, 2);
  ASSERT_EQ(results[2].error_lines.size(), 1u);
  EXPECT_THAT(results[2].error_lines[0], ::testing::HasSubstr("/no/such/entry"));

  results = Run({{"killed", {}}});
  // An end by signal is reported the way shells do it: 128 plus the signal number, here 137.
  EXPECT_EQ(results[0].exit_status, 128 + 9);
  EXPECT_THAT(results[0].error_lines, ElementsAre("about to go"));
  EXPECT_THAT(ui.log, IsEmpty()) << "standard error reaches the log only through the caller";
}


pid_t ReadPid(const test::TempDir& files, const std::string& name) {
  std::ifstream in(files.File(name));
  // Stays 0 when the file is missing or empty. Callers assert a positive value before they use it,
  // since 0 names no single process.
  pid_t pid = 0;
  in >> pid;
  return pid;
}

// A program that starts a child of its own and waits for it; with `stubborn`
// both ignore SIGTERM, so only SIGKILL ends them.
void Hanging(const test::TempDir& tools, const test::TempDir& files, const std::string& name, bool stubborn) {
  // The trap comes first because an ignored signal stays ignored across fork and exec, so sleep
  // inherits it. $! is the process id of that sleep, and wait keeps the shell alive beside it.
  Script(tools, name,
         std::string(stubborn ? "trap '' TERM\n" : "") + "sleep 100 &\necho $! > " + files.File(name + ".pid") +
             "\nwait\n");
}

using test::ProcessEnded;

TEST_F(ProcessRunnerTest, ProgramsPastTheTimeLimitAreEndedWithWhatTheyStarted) {
  // The first round can end on SIGTERM; the second gets past the limit only through SIGKILL.
  for (const bool stubborn : {false, true}) {
    const std::string name = stubborn ? "stubborn" : "hanging";
    Hanging(tools, files, name, stubborn);
    ui.log.clear();
    const auto results = ProcessRunner(tools.path(), 1).Run({{"printf", {"x"}}, {name, {}}}, {}, ui);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].Succeeded()) << "a stage that ended in time keeps its result";
    EXPECT_FALSE(results[0].timed_out);
    EXPECT_TRUE(results[1].timed_out) << name;
    EXPECT_FALSE(results[1].Succeeded()) << name;
    EXPECT_THAT(ui.log, ElementsAre(name + " did not finish within 1 s: it was ended"));
    const pid_t child = ReadPid(files, name + ".pid");
    ASSERT_GT(child, 0);
    EXPECT_TRUE(ProcessEnded(child)) << "the program's own child is ended with it (" << name << ")";
  }
}

TEST_F(ProcessRunnerTest, CancelEndsTheProgramsAndThrows) {
  Hanging(tools, files, "stubborn", true);
  ui.cancel_when = [&] {
    std::error_code error;
    // The shell creates the file empty before echo fills it, so existence alone would be too
    // early: the cancel has to come once the child runs and its id can be read. On failure
    // file_size returns the largest value, which is above 0, so the error must be checked too.
    return std::filesystem::file_size(files.File("stubborn.pid"), error) > 0 && !error;
  };
  // No time limit: only the cancel can end it.
  EXPECT_THROW(ProcessRunner(tools.path(), 0).Run({{"stubborn", {}}, {"cat", {}}}, {}, ui), Cancelled);
  const pid_t child = ReadPid(files, "stubborn.pid");
  ASSERT_GT(child, 0);
  EXPECT_TRUE(ProcessEnded(child));

  // Asked before the run: nothing starts.
  const std::string marker = files.File("marker");
  // The process id file is still there, so cancel_when already answers true when this run begins.
  EXPECT_THROW(Run({{"touch", {marker}}}), Cancelled);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ProcessRunnerTest, EmptyPipelineRunsNothing) { EXPECT_THAT(Run({}), IsEmpty()); }

}  // namespace
}  // namespace mirvane
