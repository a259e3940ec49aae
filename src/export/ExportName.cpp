#include "export/ExportName.h"

namespace mirvane {

std::string ExportBaseName(const FirmwareState& state) {
  const size_t dot = state.FirmwareName.find('.');
  const std::string base = dot == std::string::npos ? std::string() : state.FirmwareName.substr(0, dot);
  return base + "_" + std::to_string(state.SelectedPicture + 1);
}

}  // namespace mirvane
