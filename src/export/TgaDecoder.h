#pragma once

#include <string>

#include "platform/PipelineRunner.h"

namespace mirvane {

// Runs `mpeg2decode -b INPUT -f -r -o2 BASE` and waits for it. The decoder
// writes the first picture of the MPEG-2 file INPUT to BASE + ".tga"; whether
// it did is for the caller to find out from that file. A decoder that ran and
// failed leaves its failure lines (StageFailureLines) in the log; false
// whenever it did not succeed.
bool DecodeToTga(PipelineRunner& runner, Listener& listener, const std::string& input, const std::string& output_base);

}  // namespace mirvane
