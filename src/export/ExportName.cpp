/*
 * Builds the name by cutting at the first dot; ".bin" with row 3 gives "_3".
 */
#include "export/ExportName.h"

namespace mirvane {

std::string ExportBaseName(const std::string& firmware_name, int row) {
  const size_t dot = firmware_name.find('.');
  const std::string base = dot == std::string::npos ? std::string() : firmware_name.substr(0, dot);
  return base + "_" + std::to_string(row);
}

}  // namespace mirvane
