#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirvane {

// The firmware file's new content for a byte-swapped firmware: the working
// copy with the two bytes of every 16-bit word exchanged. A working copy of
// odd length (a stream accepted beyond its room ran past the firmware's end)
// keeps its last byte as it is, so the file is exactly as long as the copy.
// Logs its line.
std::vector<uint8_t> RestoreByteOrder(const std::vector<uint8_t>& working_copy, std::vector<std::string>& log);

}  // namespace mirvane
