#include "firmware/ByteSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirvane {
namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // the build targets little-endian machines only
}

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

constexpr int64_t kLanes = 16;

#if defined(__SSE2__)
// Bit i is set when the `width` bytes at p + i equal the low bytes of
// `value` (little-endian), for i in 0..15. Reads p[0 .. 15 + width - 1].
inline uint32_t MatchMask(const uint8_t* p, uint32_t value, int width) {
  __m128i all = _mm_set1_epi8(-1);
  for (int k = 0; k < width; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i want = _mm_set1_epi8(static_cast<char>(value >> (8 * k)));
    all = _mm_and_si128(all, _mm_cmpeq_epi8(bytes, want));
  }
  return static_cast<uint32_t>(_mm_movemask_epi8(all));
}
#else
inline uint32_t MatchMask(const uint8_t* p, uint32_t value, int width) {
  uint32_t mask = 0;
  for (int i = 0; i < kLanes; ++i) {
    const uint32_t w = width == 4 ? Load32(p + i) : Load16(p + i);
    if (w == value) mask |= 1u << i;
  }
  return mask;
}
#endif

// Walks q = from, from + step, ... up to last, sixteen byte positions at a
// time through `mask_of` (a mask of matching byte positions), keeping only
// the positions on the step grid; the tail is tested one by one by `hit`.
template <typename MaskOf, typename Hit>
std::optional<int64_t> Scan(int64_t from, int64_t last, int64_t step, MaskOf mask_of, Hit hit) {
  const uint32_t grid = step == 1 ? 0xFFFFu : 0x5555u;
  int64_t q = from;
  for (; q + kLanes - 1 <= last; q += kLanes) {
    const uint32_t mask = mask_of(q) & grid;
    if (mask != 0) return q + __builtin_ctz(mask);
  }
  for (; q <= last; q += step)
    if (hit(q)) return q;
  return std::nullopt;
}

}  // namespace

std::optional<int64_t> FindWordEven(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  return Scan(
      from, last, 2, [&](int64_t q) { return MatchMask(data + q, value, 4); },
      [&](int64_t q) { return Load32(data + q) == value; });
}

std::optional<int64_t> FindHalfWordEven(const uint8_t* data, int64_t from, int64_t last, uint16_t value) {
  return Scan(
      from, last, 2, [&](int64_t q) { return MatchMask(data + q, value, 2); },
      [&](int64_t q) { return Load16(data + q) == value; });
}

std::optional<int64_t> FindWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  return Scan(
      from, last, 1, [&](int64_t q) { return MatchMask(data + q, value, 4); },
      [&](int64_t q) { return Load32(data + q) == value; });
}

std::optional<int64_t> FindAnyWord(const uint8_t* data, int64_t from, int64_t last, uint32_t a, uint32_t b,
                                   uint32_t c) {
  return Scan(
      from, last, 1,
      [&](int64_t q) {
        return MatchMask(data + q, a, 4) | MatchMask(data + q, b, 4) | MatchMask(data + q, c, 4);
      },
      [&](int64_t q) {
        const uint32_t w = Load32(data + q);
        return w == a || w == b || w == c;
      });
}

std::optional<int64_t> FindLastWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  for (int64_t q = last; q >= from; --q)
    if (Load32(data + q) == value) return q;
  return std::nullopt;
}

}  // namespace mirvane
