#pragma once

#include <string>

#include "cli/TerminalFrontEnd.h"
#include "commands/DiskSession.h"

namespace mirvane::cli {

// Exit statuses of mirvane-cli.
enum ExitStatus {
  kExitDone = 0,      // the command completed
  kExitNoResult = 1,  // declined, a validation or conversion failure, a cancelled choice
  kExitUsage = 2,
  // written as asked (--force), but the new analysis does not find the
  // picture as written
  kExitWrittenUnfound = 3,
  kExitIoError = 4,   // a file could not be read or written (also any unexpected failure)
  kExitSignal = 128,  // + N: ended by stop signal N (work files removed, firmware untouched)
};

// One run of a command: the session as the window would hold it, on the real
// system, and the terminal standing in for the window.
class CliSession {
 public:
  CliSession(const std::string& tools_dir, int time_limit_seconds, bool print_log);

  Session& session() { return disk_.session(); }
  TerminalFrontEnd& ui() { return ui_; }

  // Analyses the firmware exactly as "Open Firmware file" does.
  void Analyse(const std::string& firmware);

  // Selects grid row n (1-based), as a click on the row would. False (with a
  // message on stderr) when the analysis listed no such row.
  bool SelectRow(int n);

 private:
  DiskSession disk_;
  TerminalFrontEnd ui_;
};

}  // namespace mirvane::cli
