#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirvane {

// Turns the working copy's bytes into the byte-swapped firmware file's: the
// two bytes of every 16-bit word exchanged. A working copy of odd length (a
// stream accepted beyond its room ran past the firmware's end) keeps its last
// byte as it is, so the file is exactly as long as the copy. Logs its line.
void RestoreByteOrder(std::vector<uint8_t>& bytes, std::vector<std::string>& log);

}  // namespace mirvane
