/*
 * Runs the program's start-up and open handlers on a state of its own, with a terminal window
 * giving the answers.
 */
#include "cli/Session.h"

#include <iostream>

#include "app/OpenFirmwareCommand.h"
#include "app/Startup.h"

namespace mirvane::cli {

Session::Session(const std::string& tools_dir, bool print_log) : window_(print_log) {
  // The members are already built here, so the work directory can give its path.
  FormCreate(state_, tools_dir, work_dir_.path());
}

void Session::Analyse(const std::string& firmware) {
  window_.AnswerDialog(Dialog::OpenFirmware, firmware);
  Button2Click(state_, window_);
}

bool Session::SelectRow(int n) {
  if (n < 1 || n > state_.PictureCount) {
    std::cerr << "mirvane-cli: the firmware has no picture " << n << " (it lists "
              << state_.PictureCount << ")\n";
    return false;
  }
  // Row 1 is index 0.
  state_.SelectedPicture = n - 1;
  return true;
}

}  // namespace mirvane::cli
