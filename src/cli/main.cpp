// mirvane-cli: the commands of the desktop window for scripts and terminals.

#include <iostream>
#include <vector>

#include "cli/CliSession.h"
#include "cli/Command.h"
#include "platform/Cancellation.h"
#include "platform/IoError.h"
#include "platform/StopSignals.h"

using namespace mirvane;
using namespace mirvane::cli;

namespace {

// The log, grid or JSON on standard output is the command's result: when it
// could not be written (a full disk, a closed pipe), the command failed.
int WithOutputWritten(int status) {
  std::cout.flush();
  if (std::cout) return status;
  std::cerr << "mirvane-cli: cannot write the standard output\n";
  return kExitIoError;
}

// A stop signal ends the run with 128 + its number, however far the command
// got, unless the firmware was already written: then the replacement is
// complete and its own status stands.
int WithStopSignal(int status, const GlobalOptions& global) {
  const int signal = CaughtStopSignal();
  if (signal == 0 || global.firmware_written) return status;
  return kExitSignal + signal;
}

// An error's text, a line per paragraph (a plain sentence may come first).
void PrintError(const std::string& prefix, const std::string& text) {
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    if (end > from) std::cerr << "mirvane-cli: " << prefix << text.substr(from, end - from) << '\n';
    from = end + 1;
  }
}

}  // namespace

void mirvane::cli::AddTimeoutOption(CLI::App& sub, GlobalOptions& global) {
  sub.add_option("--timeout", global.time_limit_seconds,
                 "Seconds each external program may run before it is ended (0: no limit)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
}

void mirvane::cli::AddFirmwareOptions(CLI::App& sub, GlobalOptions& global, std::string& firmware, FirmwareUse use) {
  sub.add_option("FIRMWARE", firmware,
                 use == FirmwareUse::ReadOnly ? "Firmware file (.bin, .rom, .img)"
                                              : "Firmware file (.bin, .rom, .img); it is changed in place")
      ->required();
  sub.add_option("--tools", global.tools_dir, "Directory of the external programs");
  AddTimeoutOption(sub, global);
}

int main(int argc, char** argv) {
  // Installed first: a signal during the analysis or a conversion ends the
  // command the orderly way (programs ended, work files removed).
  CatchStopSignals();
  CLI::App app{"Mirvane: background pictures of DVD-player firmware", "mirvane-cli"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "mirvane-cli " MIRVANE_VERSION);
  GlobalOptions global;
  app.add_option("--tools", global.tools_dir,
                 "Directory of the external programs (default: the helpers' directory of this program)");
  AddTimeoutOption(app, global);

  std::vector<Command> commands = {
      AddAnalyseCommand(app, global),
      AddReplaceCommand(app, global),
      AddExtractCommand(app, global),
      AddTgaCommand(app, global),
      AddThumbnailsCommand(app, global),
      AddRestoreCommand(app, global),
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }

  for (const Command& command : commands) {
    if (!command.parser->parsed()) continue;
    try {
      return WithStopSignal(WithOutputWritten(command.run()), global);
    } catch (const Cancelled& e) {
      std::cout.flush();
      std::cerr << "mirvane-cli: " << e.what() << '\n';
      return WithStopSignal(kExitNoResult, global);
    } catch (const IoError& e) {
      std::cout.flush();
      PrintError("", e.what());
      return kExitIoError;
    } catch (const std::exception& e) {
      // Anything else (memory, a broken invariant) ends the command the same
      // way instead of aborting the program.
      std::cout.flush();
      PrintError("unexpected failure: ", e.what());
      return kExitIoError;
    }
  }
  return kExitUsage;
}
