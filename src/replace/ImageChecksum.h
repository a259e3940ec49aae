#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirvane {

// An update image is a firmware file whose extension, upper-cased, is ".IMG".
bool IsImageFile(const std::string& firmware_path);

// Recomputes the update image's checksum over the bytes as they now are: the
// low 8 bits of the sum of every byte but the last (odd length) or the last
// two (even length), written into each of those last bytes. Logs its two lines.
void UpdateImageChecksum(std::vector<uint8_t>& image, std::vector<std::string>& log);

}  // namespace mirvane
