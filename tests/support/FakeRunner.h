#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/PipelineRunner.h"

namespace mirvane::test {

// A pipeline runner that starts nothing: it records every pipeline and lets
// the test decide what each one leaves behind (an output file, a status).
class FakeRunner : public PipelineRunner {
 public:
  struct Run_ {
    std::vector<Stage> pipeline;
    Redirection redirection;
  };
  // Called for each run; its result is the stages' results (all started and
  // exited 0 when it returns nothing).
  std::function<std::vector<StageResult>(const std::vector<Stage>&, const Redirection&)> on_run;
  std::vector<Run_> runs;

  std::vector<StageResult> Run(const std::vector<Stage>& pipeline, const Redirection& redirection,
                               Listener& listener) override;

  // The program names of run k, joined by " | ".
  std::string Programs(size_t k) const;
};

}  // namespace mirvane::test
