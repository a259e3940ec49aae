#pragma once

#include <string>
#include <vector>

#include "platform/Listener.h"

namespace mirvane {

// One program of a pipeline: its file name in the tools directory and its
// arguments (without the program itself). Each argument reaches the program
// exactly as given: there is no shell, no quoting and no length limit.
struct Stage {
  std::string program;
  std::vector<std::string> args;
};

// Where the two ends of a pipeline read and write; empty means /dev/null.
struct Redirection {
  std::string stdin_file;   // read by the first stage
  std::string stdout_file;  // created (or truncated) for the last stage
};

// How one stage ended.
struct StageResult {
  bool started = false;
  // The exit code; 128 + the signal number when a signal ended it; -1 when it
  // was not started.
  int exit_status = -1;
  // The last few lines the program wrote to its standard error (at most
  // three, about 1 KB in all), for the log when it failed.
  std::vector<std::string> error_lines;
  // Still running at the time limit, and ended for it.
  bool timed_out = false;

  // Started and exited with status 0 in time: only then is its output worth
  // a look.
  bool Succeeded() const { return started && exit_status == 0 && !timed_out; }
};

// Runs the external programs: every stage started, each one's standard
// output joined by a pipe to the next one's standard input, and returns when
// every started process has ended. The listener gets the log lines of the
// run and its idle moments while the programs work.
//
// A stage that cannot be started adds the log line
// "Cannot start PROGRAM: REASON", then the line naming the directory the
// programs were looked for in, and counts as a program that produced
// nothing: the stage after it reads end-of-file, the one before it writes
// into a closed pipe. A redirection file that cannot be opened is an IoError,
// thrown before any stage starts.
//
// The programs are ended (SIGTERM, then SIGKILL after a short grace) when
// the listener asks to cancel, and then Run throws Cancelled; and when they
// run past the runner's time limit, and then the stages still running count
// as timed out and the log says so.
class PipelineRunner {
 public:
  virtual ~PipelineRunner() = default;

  virtual std::vector<StageResult> Run(const std::vector<Stage>& pipeline, const Redirection& redirection,
                                       Listener& listener) = 0;
};

// "External programs are looked for in DIR (--tools DIR names another
// directory)": the line that follows a failed start.
std::string SearchedDirectoryLine(const std::string& app_dir);

}  // namespace mirvane
