// mirvane-cli extract FIRMWARE --picture N --output FILE

#include <memory>

#include "cli/Command.h"
#include "cli/CliSession.h"
#include "commands/SavePictureStream.h"

namespace mirvane::cli {

// Parsing writes into the shared options, and the returned function reads them when main runs the
// command. It analyses the firmware, selects the row and then writes the stream, in that order,
// because each step works on what the one before left in the session.
Command AddExtractCommand(CLI::App& app, GlobalOptions& global) {
  struct Options {
    std::string firmware;
    int picture = 0;
    std::string output;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand("extract", "Save a picture's stream as an MPEG file (.m2v or .m4v)");
  sub->add_option("FIRMWARE", o->firmware, "Firmware file (.bin, .rom, .img)")->required();
  sub->add_option("--picture", o->picture, "Grid row of the picture (from 1)")->required();
  sub->add_option("--output", o->output, "The MPEG file to write")->required();
  sub->add_option("--tools", global.tools_dir, "Directory of the external programs");
  AddTimeoutOption(*sub, global);

  return {sub, [o, &global] {
            CliSession cli(global.tools_dir, global.time_limit_seconds, true);
            cli.session().may_replace = false;  // reads the firmware only
            cli.Analyse(o->firmware);
            // The row can be checked only now, as the analysis sets the picture count. With a
            // count of 0 every N is refused, and SelectRow has already printed the reason.
            if (!cli.SelectRow(o->picture)) return static_cast<int>(kExitUsage);
            WritePictureStream(cli.session(), cli.window(), o->output);
            return static_cast<int>(kExitDone);
          }};
}

}  // namespace mirvane::cli
