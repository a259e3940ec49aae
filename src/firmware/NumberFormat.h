#pragma once

#include <cstdint>
#include <string>

namespace mirvane {

// The low 16 bits of v as exactly 4 upper-case hexadecimal digits.
std::string Hex4(uint32_t v);
// A size in the log's hexadecimal form: at least 4 upper-case digits, and
// every digit of a size above 0xFFFF (70000 bytes is 0x11170, never the
// 0x1170 that its low 16 bits alone would claim). A negative size (a room
// that ends inside the next block's header) keeps its 16-bit form, 0xFFFE
// for -2.
std::string HexSize(int64_t size);
// v as exactly 8 upper-case hexadecimal digits.
std::string Hex8(uint32_t v);

// A decimal number right-aligned with leading spaces to at least `width`.
std::string PadNumber(int64_t v, int width);

// numerator / denominator with 2 decimals, right-aligned to at least
// `width` characters. Computed exactly in integers; a half in the third
// decimal rounds away from zero (16.125 gives 16.13).
std::string Fixed2(int64_t numerator, int64_t denominator, int width);

// A byte count in kB with 2 decimals: bytes / 1024 in width 5 ("  3.91").
std::string KiloBytes(int64_t bytes);

}  // namespace mirvane
