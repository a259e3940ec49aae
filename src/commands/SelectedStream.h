#pragma once

#include <cstdint>
#include <vector>

#include "commands/Session.h"

namespace mirvane {

// The selected picture's stream in natural byte order, extracted from the
// analysed firmware's checked bytes: a file changed since the analysis is an
// IoError (NotTheAnalysedFile), never a stream cut from other bytes.
std::vector<uint8_t> ExtractSelectedStream(Session& session);

}  // namespace mirvane
