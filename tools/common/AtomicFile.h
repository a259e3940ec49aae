#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tools {

// Writes `bytes` to `path` so that the name appears only with its whole
// content: the bytes go to a temporary file in the same directory, which is
// flushed and renamed over `path`. On failure no file is left at `path` (an
// older one stays as it was) and std::runtime_error names the file and the
// step that failed.
void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace tools
