#pragma once

#include <cstdint>
#include <optional>

namespace mirvane {

// Forward searches over an in-memory image that return the same first match
// as a position-by-position loop, only faster. `last` is the last position
// that may be examined; every value read lies inside [data, data + size).

// First q in {from, from + 2, ...}, q <= last, whose little-endian 32-bit
// word equals `value`. Requires last + 4 <= size.
std::optional<int64_t> FindWordEven(const uint8_t* data, int64_t from, int64_t last, uint32_t value);

// First q in {from, from + 2, ...}, q <= last, whose little-endian 16-bit
// word equals `value`. Requires last + 2 <= size.
std::optional<int64_t> FindHalfWordEven(const uint8_t* data, int64_t from, int64_t last, uint16_t value);

// First q in [from, last] whose little-endian 32-bit word equals `value`.
// Requires last + 4 <= size.
std::optional<int64_t> FindWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value);

// First q in [from, last] whose little-endian 32-bit word equals any of the
// three values. Requires last + 4 <= size.
std::optional<int64_t> FindAnyWord(const uint8_t* data, int64_t from, int64_t last, uint32_t a, uint32_t b,
                                   uint32_t c);

// Last q in [from, last] whose little-endian 32-bit word equals `value`.
std::optional<int64_t> FindLastWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value);

}  // namespace mirvane
