/*
 * Stands in for the process runner: a run is stored first, the listener then idles once, and the
 * results come from the test's hook or, failing that, report success for each stage.
 */
#include "support/FakeRunner.h"

namespace mirvane::test {

std::vector<StageResult> FakeRunner::Run(const std::vector<Stage>& pipeline, const Redirection& redirection,
                                         Listener& listener) {
  runs.push_back({pipeline, redirection});
  listener.Idle();
  if (on_run) {
    std::vector<StageResult> results = on_run(pipeline, redirection);
    if (!results.empty()) return results;
  }
  return std::vector<StageResult>(pipeline.size(), StageResult{.started = true, .exit_status = 0, .error_lines = {}});
}

std::string FakeRunner::Programs(size_t k) const {
  std::string out;
  // An index past the recorded runs throws std::out_of_range.
  for (const Stage& stage : runs.at(k).pipeline) out += (out.empty() ? "" : " | ") + stage.program;
  return out;
}

}  // namespace mirvane::test
