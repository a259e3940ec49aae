// mirvane-cli analyze FIRMWARE [--grid | --json]

#include <iostream>
#include <memory>

#include "cli/AnalyseReport.h"
#include "cli/Command.h"
#include "cli/CliSession.h"

namespace mirvane::cli {

// Registers the "analyze" subcommand and returns its parser together with the closure that runs
// it. Parsing fills the options; the closure then analyses the firmware in a fresh session and
// prints the log, the grid rows or the JSON.
Command AddAnalyseCommand(CLI::App& app, GlobalOptions& global) {
  struct Options {
    std::string firmware;
    bool grid = false;
    bool json = false;
  };
  // Shared with the closure below, because the parser writes into these fields and the closure
  // reads them after this function has returned.
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand("analyze", "Analyse a firmware: the log, the grid rows or JSON");
  auto* grid = sub->add_flag("--grid", o->grid, "Print the grid rows (cells joined by a TAB)");
  sub->add_flag("--json", o->json, "Print the firmware state and the pictures as JSON")->excludes(grid);
  AddFirmwareOptions(*sub, global, o->firmware, FirmwareUse::ReadOnly);

  return {sub, [o, &global] {
            // Either flag turns the log off, so that it does not mix with the rows or the JSON.
            CliSession cli(global.tools_dir, global.time_limit_seconds, !o->grid && !o->json);
            cli.session().may_replace = false;  // reads the firmware only
            cli.Analyse(o->firmware);
            if (o->json) {
              std::cout << AnalyseJson(cli.session().firmware, cli.session().old_copies).dump(2) << '\n';
            } else if (o->grid) {
              // Row 0 is the grid's header, so three pictures are rows 1 to 3.
              for (int row = 1; row <= cli.session().firmware.PictureCount; ++row) {
                const auto& cells = cli.ui().grid()[static_cast<size_t>(row)];
                std::cout << cells[0] << '\t' << cells[1] << '\t' << cells[2] << '\t' << cells[3]
                          << '\t' << cells[4] << '\n';
              }
            }
            return static_cast<int>(kExitDone);
          }};
}

}  // namespace mirvane::cli
