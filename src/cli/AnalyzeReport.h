#pragma once

#include <nlohmann/json.hpp>

#include "firmware/FirmwareState.h"

namespace mirvane::cli {

// The firmware state and one object per picture found, each field of the
// picture record under its own name.
nlohmann::ordered_json AnalyzeJson(const FirmwareState& state);

}  // namespace mirvane::cli
