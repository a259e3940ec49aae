#pragma once

#include <string>

#include "platform/PipelineRunner.h"

namespace mirvane {

// The pipeline runner over real processes, started with posix_spawn from the
// tools directory. The programs run hidden: each one's standard error goes
// into a pipe of its own that the runner reads while they run, keeping only
// its last lines, and the ends that have no redirection go to /dev/null.
// They inherit no descriptor but their standard three. While they run, the
// listener is idle at least every 50 ms.
class ProcessRunner : public PipelineRunner {
 public:
  explicit ProcessRunner(std::string tools_dir) : tools_dir_(std::move(tools_dir)) {}

  const std::string& tools_dir() const { return tools_dir_; }

  std::vector<StageResult> Run(const std::vector<Stage>& pipeline, const Redirection& redirection,
                               Listener& listener) override;

 private:
  std::string tools_dir_;
};

// "External programs are looked for in DIR (--tools DIR names another
// directory)": the line that follows a failed start.
std::string SearchedDirectoryLine(const std::string& tools_dir);

}  // namespace mirvane
