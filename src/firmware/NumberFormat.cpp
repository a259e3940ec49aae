#include "firmware/NumberFormat.h"

#include <cstdlib>

#include <fmt/format.h>

namespace mirvane {

std::string Hex4(uint32_t v) { return fmt::format("{:04X}", v & 0xFFFFu); }

std::string HexSize(int64_t size) {
  return size < 0 ? Hex4(static_cast<uint32_t>(size)) : fmt::format("{:04X}", static_cast<uint64_t>(size));
}

std::string Hex8(uint32_t v) { return fmt::format("{:08X}", v); }

std::string PadNumber(int64_t v, int width) { return fmt::format("{:>{}}", v, width); }

std::string Fixed2(int64_t numerator, int64_t denominator, int width) {
  // Hundredths, rounded half away from zero, without going through floating point.
  const bool negative = (numerator < 0) != (denominator < 0) && numerator != 0;
  // Scaling comes before the division so that the quotient is already whole hundredths; the
  // denominator must not be zero.
  const uint64_t n = static_cast<uint64_t>(std::llabs(numerator)) * 100;
  const uint64_t d = static_cast<uint64_t>(std::llabs(denominator));
  uint64_t hundredths = n / d;
  // Doubling the remainder tests for a half without fractions: 4000 / 1024 gives 390 remainder
  // 640, and 1280 >= 1024 makes it 3.91.
  if ((n % d) * 2 >= d) ++hundredths;
  std::string text = fmt::format("{}{}.{:02}", negative ? "-" : "",
                                 hundredths / 100, hundredths % 100);
  return fmt::format("{:>{}}", text, width);
}

std::string KiloBytes(int64_t bytes) { return Fixed2(bytes, 1024, 5); }

}  // namespace mirvane
