// mirvane-cli restore FIRMWARE

#include <memory>

#include "cli/Command.h"
#include "cli/CliSession.h"
#include "commands/RestoreFirmware.h"

namespace mirvane::cli {

Command AddRestoreCommand(CLI::App& app, GlobalOptions& global) {
  // Shared with the lambda because the parser fills the string only after this function has
  // returned.
  auto firmware = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand(
      "restore", "Put the original firmware, kept beside it by a replacement, back in its place");
  AddFirmwareOptions(*sub, global, *firmware, FirmwareUse::ChangedInPlace);

  return {sub, [firmware, &global] {
            CliSession cli(global.tools_dir, global.time_limit_seconds, true);
            cli.Analyse(*firmware);
            // Naming the command is the user's answer to the window's question.
            cli.ui().AnswerQuestion(Question::RestoreOriginal, true);
            const RestoreOutcome outcome = RestoreOriginalFirmware(cli.session(), cli.ui());
            // Set before returning, so that a stop signal caught late does not hide a completed
            // restore: main then keeps kExitDone instead of 128 plus the signal's number.
            global.firmware_written = outcome == RestoreOutcome::Restored;
            return static_cast<int>(outcome == RestoreOutcome::Restored ? kExitDone : kExitNoResult);
          }};
}

}  // namespace mirvane::cli
