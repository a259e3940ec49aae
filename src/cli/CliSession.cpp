/*
 * Runs the firmware analysis against the terminal front end and turns a 1-based grid row into the
 * session's selection.
 */
#include "cli/CliSession.h"

#include <iostream>

#include "commands/OpenFirmware.h"

namespace mirvane::cli {

CliSession::CliSession(const std::string& tools_dir, int time_limit_seconds, bool print_log)
    : disk_(tools_dir, time_limit_seconds), ui_(print_log) {}

void CliSession::Analyse(const std::string& firmware) {
  OpenFirmware(session(), ui_, firmware);
}

bool CliSession::SelectRow(int n) {
  const int count = session().firmware.PictureCount;
  // With no pictures listed, every n is refused and the selection stays as it was.
  if (n < 1 || n > count) {
    std::cerr << "mirvane-cli: the firmware has no picture " << n << " (it lists " << count << ")\n";
    return false;
  }
  session().selected = n - 1;
  return true;
}

}  // namespace mirvane::cli
