#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/ProcessRunner.h"

namespace mirvane::cli {

// Options every command takes.
struct GlobalOptions {
  std::string tools_dir;  // --tools DIR: where the external programs are
  // --timeout SECONDS: each external program's time limit; 0 = none.
  int time_limit_seconds = ProcessRunner::kDefaultTimeLimitSeconds;
  // Set once a replacement has committed the firmware: a stop signal after
  // that no longer undoes anything, so it no longer decides the exit status.
  bool firmware_written = false;
};

// One subcommand of mirvane-cli: its parser and what runs when it was given.
// `run` returns the exit status; an IoError escaping it means status 4.
struct Command {
  CLI::App* parser = nullptr;
  std::function<int()> run;
};

// --timeout SECONDS on a subcommand.
void AddTimeoutOption(CLI::App& sub, GlobalOptions& global);

// What every subcommand takes: the FIRMWARE argument (into `firmware`; its
// help says whether the command changes the file), --tools and --timeout.
enum class FirmwareUse { ReadOnly, ChangedInPlace };
void AddFirmwareOptions(CLI::App& sub, GlobalOptions& global, std::string& firmware, FirmwareUse use);

// Each command adds its subcommand to the program's parser.
Command AddAnalyseCommand(CLI::App& app, GlobalOptions& global);
Command AddReplaceCommand(CLI::App& app, GlobalOptions& global);
Command AddExtractCommand(CLI::App& app, GlobalOptions& global);
Command AddTgaCommand(CLI::App& app, GlobalOptions& global);
Command AddRestoreCommand(CLI::App& app, GlobalOptions& global);
Command AddThumbnailsCommand(CLI::App& app, GlobalOptions& global);

}  // namespace mirvane::cli
