#pragma once

#include <string>
#include <vector>

#include "app/WindowOps.h"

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
};

// Starts the stages from app_dir, each one's standard output joined by a pipe
// to the next one's standard input, and returns when every started process
// has ended; the window's pending events run meanwhile. The programs run
// hidden: standard error goes to /dev/null, and so do the ends that have no
// redirection. They inherit no descriptor but their standard three.
//
// A stage that cannot be started adds the log line
// "Cannot start PROGRAM: REASON", then SearchedDirectoryLine(app_dir) (the
// user learns where the programs were expected), and counts as a program that
// produced nothing: the stage after it reads end-of-file, the one before it
// writes into a closed pipe. A redirection file that cannot be opened is an
// IoError, thrown before any stage starts.
std::vector<StageResult> RunHidden(const std::string& app_dir, WindowOps& window,
                                   const std::vector<Stage>& pipeline, const Redirection& redirection = {});

// "External programs are looked for in DIR (--tools DIR names another
// directory)": the line that follows a failed start.
std::string SearchedDirectoryLine(const std::string& app_dir);

}  // namespace mirvane
