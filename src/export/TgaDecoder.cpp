#include "export/TgaDecoder.h"

namespace mirvane {

void DecodeToTga(PipelineRunner& runner, Listener& listener, const std::string& input, const std::string& output_base) {
  runner.Run({{"mpeg2decode", {"-b", input, "-f", "-r", "-o2", output_base}}}, {}, listener);
}

}  // namespace mirvane
