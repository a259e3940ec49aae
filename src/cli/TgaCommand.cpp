// mirvane-cli tga FIRMWARE --picture N --output BASE

#include <memory>

#include "cli/Command.h"
#include "cli/CliSession.h"
#include "commands/SavePictureAsTga.h"

namespace mirvane::cli {

// Parsing fills the shared options, and the returned function uses them after this call has ended,
// which is why it holds a copy of the shared_ptr. It analyses the firmware, selects the row and
// hands the session to WritePictureTga.
Command AddTgaCommand(CLI::App& app, GlobalOptions& global) {
  struct Options {
    std::string firmware;
    int picture = 0;
    std::string output;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand("tga", "Save a picture, MPEG-2 or MPEG-4, as a TGA picture (BASE.tga)");
  sub->add_option("FIRMWARE", o->firmware, "Firmware file (.bin, .rom, .img)")->required();
  sub->add_option("--picture", o->picture, "Grid row of the picture (from 1)")->required();
  sub->add_option("--output", o->output, "The picture's name; \".tga\" is appended")->required();
  sub->add_option("--tools", global.tools_dir, "Directory of the external programs");
  AddTimeoutOption(*sub, global);

  return {sub, [o, &global] {
            CliSession cli(global.tools_dir, global.time_limit_seconds, true);
            cli.session().may_replace = false;  // reads the firmware only
            cli.Analyse(o->firmware);
            // A row the analysis did not list is a usage error (2), kept apart from a picture that
            // could not be saved (1).
            if (!cli.SelectRow(o->picture)) return static_cast<int>(kExitUsage);
            // WritePictureTga reports failure by returning false, which becomes kExitNoResult; an
            // IoError thrown on the way passes through to main and gives kExitIoError.
            return static_cast<int>(WritePictureTga(cli.session(), cli.window(), o->output) ? kExitDone
                                                                                             : kExitNoResult);
          }};
}

}  // namespace mirvane::cli
