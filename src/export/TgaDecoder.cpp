#include "export/TgaDecoder.h"

#include "platform/Paths.h"
#include "platform/StageFailure.h"

namespace mirvane {

bool DecodeToTga(PipelineRunner& runner, Listener& listener, const std::string& input, const std::string& output_base) {
  // The base is the user's save name: "./-x" writes the same file as "-x",
  // and the decoder cannot take it for an option.
  const std::vector<Stage> decode = {
      {"mpeg2decode", {"-b", AsPathArgument(input), "-f", "-r", "-o2", AsPathArgument(output_base)}}};
  const std::vector<StageResult> results = runner.Run(decode, {}, listener);
  // A decoder that could not start has its line from the runner already.
  if (!results.empty() && results[0].started)
    for (const std::string& line : StageFailureLines(decode, results)) listener.Log(line);
  return !results.empty() && results[0].Succeeded();
}

}  // namespace mirvane
