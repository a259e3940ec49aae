#pragma once

#include <cstddef>

namespace tools {

// libswscale reads and writes whole vector words: up to a word past the last
// sample of a row. Within a plane that lands on the next row (read, or
// written before that row's own samples are), but past the plane's last row
// it lands outside the buffer. Every buffer handed to the scaler therefore
// ends with this many spare bytes after its last row: a 2-pixel picture
// wrote 8 bytes into a 6-byte buffer.
inline constexpr std::size_t kScalerSlackBytes = 256;

// The number of T that `samples` samples and the spare bytes take.
template <class T>
constexpr std::size_t WithScalerSlack(std::size_t samples) {
  return samples + (kScalerSlackBytes + sizeof(T) - 1) / sizeof(T);
}

}  // namespace tools
