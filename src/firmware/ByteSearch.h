#pragma once

#include <cstdint>
#include <optional>
#include <span>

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

// One search of FindWordsEven: the first q in {from, from + 2, ...}, q <= the
// shared last, whose word equals `value`; `hit` is filled in.
struct WordQuery {
  uint32_t value = 0;
  int64_t from = 0;
  std::optional<int64_t> hit;
  // An optional query is answered only while the pass runs for required
  // ones: it keeps no hit when the pass ended before reaching it.
  bool required = true;
};

// Answers every query exactly as FindWordEven(data, query.from, last,
// query.value) would, in one pass over the bytes from the lowest `from` that
// ends as soon as every required query has its hit. Returns false when that
// left an optional query unanswered (it may still have a hit further on).
// Requires last + 4 <= size.
bool FindWordsEven(const uint8_t* data, int64_t last, std::span<WordQuery> queries);

// Last q in [from, last] whose little-endian 32-bit word equals `value`.
std::optional<int64_t> FindLastWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value);

// The forward searches test 32 positions at a time where the processor has
// the vectors for it (AVX2), else 16. Both give the same answers; tests run
// each width the machine has.
bool WideSearchVectorsAvailable();
void UseWideSearchVectors(bool wide);  // ignored when they are not available

}  // namespace mirvane
