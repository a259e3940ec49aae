// mirvane-cli extract FIRMWARE --picture N --output FILE
// mirvane-cli tga FIRMWARE --picture N --output BASE

#include <functional>
#include <memory>

#include "cli/Command.h"
#include "cli/CliSession.h"
#include "commands/SavePictureAsTga.h"
#include "commands/SavePictureStream.h"

namespace mirvane::cli {
namespace {

// Saves the session's selected picture to `output`; false when it saved
// nothing (having said why).
using Export = std::function<bool(Session& session, FrontEnd& ui, const std::string& output)>;

// A subcommand that reads the firmware only and saves one of its pictures:
// FIRMWARE analysed, grid row --picture selected, `save` run on --output.
// The export's outcome is the exit status: done when it saved, no result
// when it did not.
Command AddExportCommand(CLI::App& app, GlobalOptions& global, const std::string& name,
                         const std::string& description, const std::string& output_help, Export save) {
  struct Options {
    std::string firmware;
    int picture = 0;
    std::string output;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(name, description);
  sub->add_option("--picture", o->picture, "Grid row of the picture (from 1)")->required();
  sub->add_option("--output", o->output, output_help)->required();
  AddFirmwareOptions(*sub, global, o->firmware, FirmwareUse::ReadOnly);

  return {sub, [o, &global, save = std::move(save)] {
            CliSession cli(global.tools_dir, global.time_limit_seconds, true);
            cli.session().may_replace = false;  // reads the firmware only
            cli.Analyse(o->firmware);
            if (!cli.SelectRow(o->picture)) return static_cast<int>(kExitUsage);
            return static_cast<int>(save(cli.session(), cli.ui(), o->output) ? kExitDone : kExitNoResult);
          }};
}

}  // namespace

Command AddExtractCommand(CLI::App& app, GlobalOptions& global) {
  return AddExportCommand(app, global, "extract", "Save a picture's stream as an MPEG file (.m2v or .m4v)",
                          "The MPEG file to write", [](Session& session, FrontEnd& ui, const std::string& output) {
                            // A stream that could not be written is an IoError: a return is a save.
                            SavePictureStream(session, ui, output);
                            return true;
                          });
}

Command AddTgaCommand(CLI::App& app, GlobalOptions& global) {
  return AddExportCommand(app, global, "tga", "Save a picture, MPEG-2 or MPEG-4, as a TGA picture (BASE.tga)",
                          "The picture's name; \".tga\" is appended", SavePictureAsTga);
}

}  // namespace mirvane::cli
