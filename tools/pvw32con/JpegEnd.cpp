/*
 * Walks a JPEG's segments up to its first scan and searches the bytes behind it for the end
 * marker, decoding nothing.
 */
#include "pvw32con/JpegEnd.h"

#include <algorithm>
#include <iterator>

namespace tools {

bool JpegEndsWhole(const std::vector<uint8_t>& b) {
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return true;
  size_t p = 2;
  for (;;) {
    while (p < b.size() && b[p] == 0xFF && p + 1 < b.size() && b[p + 1] == 0xFF) ++p;  // fill bytes
    if (p + 2 > b.size() || b[p] != 0xFF) return false;
    const uint8_t marker = b[p + 1];
    p += 2;
    if (marker == 0xD9) return false;  // the image ends before any scan
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a segment
    if (p + 2 > b.size()) return false;
    const size_t length = static_cast<size_t>(b[p] << 8 | b[p + 1]);
    if (length < 2) return false;
    // The length counts its own two bytes, so this lands on the next marker; a jump past the end
    // is caught by the next size check.
    p += length;
    if (marker == 0xDA) break;
  }
  static constexpr uint8_t kEnd[] = {0xFF, 0xD9};
  return p <= b.size() && std::search(b.begin() + static_cast<std::ptrdiff_t>(p), b.end(), std::begin(kEnd),
                                      std::end(kEnd)) != b.end();
}

}  // namespace tools
