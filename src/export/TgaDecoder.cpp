#include "export/TgaDecoder.h"

#include "app/ProcessRunner.h"

namespace mirvane {

void DecodeToTga(const FirmwareState& state, WindowOps& window, const std::string& input,
                 const std::string& output_base) {
  RunHidden(state.AppDir, window, {{"mpeg2decode", {"-b", input, "-f", "-r", "-o2", output_base}}});
}

}  // namespace mirvane
