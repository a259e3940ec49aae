#pragma once

#include <nlohmann/json.hpp>

#include "firmware/FirmwareState.h"
#include "firmware/OldCopies.h"

namespace mirvane::cli {

// The firmware state and one object per picture found, each field of the
// picture record under its own name, and whether it is an old copy the
// player does not show ("OldCopy", from `old_copies`).
nlohmann::ordered_json AnalyseJson(const FirmwareState& state, const OldCopyMarks& old_copies);

}  // namespace mirvane::cli
