/*
 * Builds the failure lines of a pipeline run by pairing each stage with the result at the same
 * index and skipping those that succeeded.
 */
#include "platform/StageFailure.h"

namespace mirvane {

std::vector<std::string> StageFailureLines(const std::vector<Stage>& pipeline, const std::vector<StageResult>& results) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < pipeline.size(); ++i) {
    // A runner that reports fewer stages than it was given started none of
    // the rest.
    const StageResult result = i < results.size() ? results[i] : StageResult{};
    if (result.Succeeded()) continue;
    const std::string& program = pipeline[i].program;
    if (!result.started) {
      lines.push_back(program + " could not be started.");
    } else if (result.exit_status > 128) {
      // A status above 128 carries the signal as 128 plus its number, so 137 is told as signal 9;
      // exactly 128 is still told as a plain exit status.
      lines.push_back(program + " was ended by signal " + std::to_string(result.exit_status - 128) + ".");
    } else {
      lines.push_back(program + " failed with exit status " + std::to_string(result.exit_status) + ".");
    }
    for (const std::string& line : result.error_lines) lines.push_back("    " + line);
  }
  return lines;
}

}  // namespace mirvane
