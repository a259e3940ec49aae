/*
 * Rebuilds an encoder's stream behind a fixed header by locating three start codes in order, each
 * search beginning after the previous hit. The offsets found then decide the padding and the
 * distance check. Output is assembled in a new vector only after these pass, so a failure yields
 * an exception and no partial stream.
 */
#include "xvid_encraw/Mpeg4Header.h"

#include <stdexcept>
#include <string>

namespace tools {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Offset of the first start code 00 00 01 c at or after `from` whose code byte
// c satisfies `matches`, or kNotFound.
template <typename Match>
std::size_t FindStartCode(const std::vector<uint8_t>& s, std::size_t from, Match matches) {
  // Adding 4 to i, rather than subtracting it from size(), keeps the unsigned arithmetic from
  // wrapping when fewer than four bytes exist.
  for (std::size_t i = from; i + 4 <= s.size(); ++i) {
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && matches(s[i + 3])) return i;
  }
  return kNotFound;
}

}  // namespace

std::vector<uint8_t> NormaliseMpeg4Stream(const std::vector<uint8_t>& stream) {
  const std::size_t object = FindStartCode(stream, 0, [](uint8_t c) { return c == 0x00; });
  if (object == kNotFound) throw std::runtime_error("MPEG-4 stream: no video object start code 00 00 01 00");
  const std::size_t layer = FindStartCode(stream, object + 4, [](uint8_t c) { return (c & 0xF0) == 0x20; });
  if (layer == kNotFound) throw std::runtime_error("MPEG-4 stream: no video object layer start code 00 00 01 2x");
  const std::size_t plane = FindStartCode(stream, layer + 4, [](uint8_t c) { return c == 0xB6; });
  if (plane == kNotFound) throw std::runtime_error("MPEG-4 stream: no video object plane start code 00 00 01 B6");

  // With the layer at 30 and the plane at 75 the gap is 45, so padding is 1 and distance 46. The
  // limit applies after padding: 59 becomes 60 and passes, 61 becomes 62 and throws.
  const std::size_t padding = (plane - layer) % 2;
  const std::size_t distance = plane - layer + padding;
  if (distance > kMaxPlaneDistance) {
    throw std::runtime_error("MPEG-4 stream: the video object plane start code at offset " + std::to_string(plane) +
                             " lies " + std::to_string(distance) + " bytes after the layer start code at offset " +
                             std::to_string(layer) + " (at most " + std::to_string(kMaxPlaneDistance) + ")");
  }

  std::vector<uint8_t> out(kMpeg4FixedHeader.begin(), kMpeg4FixedHeader.end());
  out.reserve(kMpeg4FixedHeader.size() + stream.size() - object + padding);
  out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(object),
             stream.begin() + static_cast<std::ptrdiff_t>(plane));
  out.insert(out.end(), padding, 0x00);
  out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(plane), stream.end());
  return out;
}

}  // namespace tools
