#include "replace/ImageChecksum.h"

#include <algorithm>
#include <numeric>

#include "platform/Paths.h"

namespace mirvane {

bool IsImageFile(const std::string& firmware_path) {
  return AsciiUpper(Extension(firmware_path)) == ".IMG";
}

void UpdateImageChecksum(std::vector<uint8_t>& image, std::vector<std::string>& log) {
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  log.push_back("Calculating new CRC for the image file...");
  // Five bytes give a sum over four and one checksum byte; six give a sum over four and two. The
  // min keeps an empty image at zero.
  const size_t checksum_bytes = std::min<size_t>(image.size() % 2 != 0 ? 1 : 2, image.size());
  const auto covered_end = image.end() - static_cast<std::ptrdiff_t>(checksum_bytes);
  // The low 8 bits of a wide sum are those of the byte-wide sum.
  const uint8_t sum = static_cast<uint8_t>(std::accumulate(image.begin(), covered_end, uint64_t{0}));
  std::fill(covered_end, image.end(), sum);
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  log.push_back("Done! New CRC byte is written.");
}

}  // namespace mirvane
