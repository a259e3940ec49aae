#pragma once

#include <string>

namespace mirvane {

// The name proposed for an exported picture: the firmware name before its
// first "." (empty when it has none), "_" and the picture's row number.
// "demo.v2.bin", row 3: "demo_3".
std::string ExportBaseName(const std::string& firmware_name, int row);

}  // namespace mirvane
