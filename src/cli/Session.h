#pragma once

#include <string>

#include "app/WorkDir.h"
#include "cli/TerminalWindow.h"
#include "firmware/FirmwareState.h"

namespace mirvane::cli {

// Exit statuses of mirvane-cli.
enum ExitStatus {
  kExitDone = 0,      // the command completed
  kExitNoResult = 1,  // declined, a validation or conversion failure, a cancelled choice
  kExitUsage = 2,
  kExitIoError = 4,
};

// One run of a command: the program state as the window would hold it, its
// private work directory and the terminal standing in for the window.
class Session {
 public:
  Session(const std::string& tools_dir, bool print_log);

  FirmwareState& state() { return state_; }
  TerminalWindow& window() { return window_; }

  // Analyses the firmware exactly as "Open Firmware file" does.
  void Analyse(const std::string& firmware);

  // Selects grid row n (1-based), as a click on the row would. False (with a
  // message on stderr) when the analysis listed no such row.
  bool SelectRow(int n);

 private:
  WorkDir work_dir_;
  FirmwareState state_;
  TerminalWindow window_;
};

}  // namespace mirvane::cli
