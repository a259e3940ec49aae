// mirvane-cli thumbnails FIRMWARE --output DIR

#include <cerrno>
#include <memory>

#include <sys/stat.h>

#include "cli/Command.h"
#include "cli/CliSession.h"
#include "commands/PictureThumbnails.h"
#include "platform/IoError.h"

namespace mirvane::cli {

Command AddThumbnailsCommand(CLI::App& app, GlobalOptions& global) {
  struct Options {
    std::string firmware;
    std::string output;
  };
  // Owned jointly with the lambda, since parsing fills the fields after this function returns.
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "thumbnails", "Save every picture as a small PNG picture at its TV shape, DIR/N.png for grid row N");
  sub->add_option("--output", o->output, "The directory of the PNG files (made when it is missing)")->required();
  AddFirmwareOptions(*sub, global, o->firmware, FirmwareUse::ReadOnly);

  return {sub, [o, &global] {
            CliSession cli(global.tools_dir, global.time_limit_seconds, true);
            // Set ahead of Analyse so that it already holds during the analysis.
            cli.session().may_replace = false;  // reads the firmware only
            cli.Analyse(o->firmware);
            // Checked before the directory is made, so a firmware without pictures leaves no empty
            // directory behind.
            if (!cli.session().firmware.PicturesFound || cli.session().firmware.PictureCount == 0)
              return static_cast<int>(kExitNoResult);
            // One level, as mkdir makes it: a mistyped parent is an error.
            if (::mkdir(o->output.c_str(), 0777) != 0 && errno != EEXIST)
              throw SystemIoError(o->output, std::nullopt, "cannot make the directory", errno);
            // Reached with a directory just made or one already there: EEXIST is accepted, so a
            // second run can use the same directory again.
            WriteThumbnailFiles(cli.session(), cli.ui(), o->output);
            return static_cast<int>(kExitDone);
          }};
}

}  // namespace mirvane::cli
