#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tools {

// Writes the converted picture to `path` itself (no temporary name beside
// it); on failure removes what was written and throws std::runtime_error
// naming the file. While it is written, its name is in OutputBeingWritten().
void WriteOutput(const std::string& path, std::span<const uint8_t> encoded);

// The output file being written at this moment, or nullptr. Safe to read
// from a signal handler.
const char* OutputBeingWritten();

}  // namespace tools
