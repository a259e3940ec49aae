#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirvane {

// Turns the working copy's bytes into the byte-swapped firmware file's: the
// two bytes of every 16-bit word exchanged. The copy always has an even
// length: a byte-swapped dump of odd length is refused when it is loaded, and
// a replacement never changes the length (WriteTarget). Logs its line.
void RestoreByteOrder(std::vector<uint8_t>& bytes, std::vector<std::string>& log);

}  // namespace mirvane
