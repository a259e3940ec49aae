// mirvane-cli: the commands of the desktop window for scripts and terminals.

#include <iostream>
#include <vector>

#include "cli/CliSession.h"
#include "cli/Command.h"
#include "platform/IoError.h"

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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Mirvane: background pictures of DVD-player firmware", "mirvane-cli"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "mirvane-cli " MIRVANE_VERSION);
  GlobalOptions global;
  app.add_option("--tools", global.tools_dir,
                 "Directory of the external programs (default: the helpers' directory of this program)");

  std::vector<Command> commands = {
      AddAnalyzeCommand(app, global),
      AddReplaceCommand(app, global),
      AddExtractCommand(app, global),
      AddTgaCommand(app, global),
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }

  for (const Command& command : commands) {
    if (!command.parser->parsed()) continue;
    try {
      return WithOutputWritten(command.run());
    } catch (const IoError& e) {
      std::cout.flush();
      std::cerr << "mirvane-cli: " << e.what() << '\n';
      return kExitIoError;
    } catch (const std::exception& e) {
      // Anything else (memory, a broken invariant) ends the command the same
      // way instead of aborting the program.
      std::cout.flush();
      std::cerr << "mirvane-cli: unexpected failure: " << e.what() << '\n';
      return kExitIoError;
    }
  }
  return kExitUsage;
}
