#pragma once

#include <string>
#include <vector>

#include "platform/PipelineRunner.h"

namespace mirvane {

// The log lines for the stages of a run that did not succeed, in pipeline
// order: for each, one line naming the program and how it ended
// ("mpeg2enc failed with exit status 1.", "mpeg2enc was ended by signal 9.",
// "mpeg2enc could not be started."), then the last lines it wrote to its
// standard error, indented. Empty when every stage succeeded.
std::vector<std::string> StageFailureLines(const std::vector<Stage>& pipeline, const std::vector<StageResult>& results);

}  // namespace mirvane
