#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

namespace mirvane::cli {

// Options every command takes.
struct GlobalOptions {
  std::string tools_dir;  // --tools DIR: where the external programs are
};

// One subcommand of mirvane-cli: its parser and what runs when it was given.
// `run` returns the exit status; an IoError escaping it means status 4.
struct Command {
  CLI::App* parser = nullptr;
  std::function<int()> run;
};

// Each command adds its subcommand to the program's parser.
Command AddAnalyzeCommand(CLI::App& app, GlobalOptions& global);
Command AddReplaceCommand(CLI::App& app, GlobalOptions& global);
Command AddExtractCommand(CLI::App& app, GlobalOptions& global);
Command AddTgaCommand(CLI::App& app, GlobalOptions& global);

}  // namespace mirvane::cli
