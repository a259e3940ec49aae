#pragma once

#include <string>

#include "platform/PipelineRunner.h"

namespace mirvane {

// The pipeline runner over real processes, started with posix_spawn from the
// tools directory. The programs run hidden: each one's standard error goes
// into a pipe of its own that the runner reads while they run, keeping only
// its last lines, and the ends that have no redirection go to /dev/null.
// They inherit no descriptor but their standard three. Each runs in a
// process group of its own, so that ending it ends what it started too, and
// a Ctrl+C at the terminal reaches only Mirvane, which ends them itself.
// While they run, the listener is idle, and asked whether to cancel, at least
// every 50 ms.
class ProcessRunner : public PipelineRunner {
 public:
  static constexpr int kDefaultTimeLimitSeconds = 120;

  // `time_limit_seconds` bounds each run of a pipeline; 0 means none.
  explicit ProcessRunner(std::string tools_dir, int time_limit_seconds = kDefaultTimeLimitSeconds)
      : tools_dir_(std::move(tools_dir)), time_limit_seconds_(time_limit_seconds) {}

  const std::string& tools_dir() const { return tools_dir_; }
  int time_limit_seconds() const { return time_limit_seconds_; }

  std::vector<StageResult> Run(const std::vector<Stage>& pipeline, const Redirection& redirection,
                               Listener& listener) override;

 private:
  std::string tools_dir_;
  int time_limit_seconds_;
};

// "External programs are looked for in DIR (--tools DIR names another
// directory)": the line that follows a failed start.
std::string SearchedDirectoryLine(const std::string& tools_dir);

}  // namespace mirvane
