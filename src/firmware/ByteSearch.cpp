#include "firmware/ByteSearch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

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

namespace {

// A prefilter on the four byte lanes of the word: a position can hold one of
// the open queries' values only when its byte in each lane is one of those
// values' bytes there. The lanes are tested in order of fewest distinct bytes
// (a lane holding 00 or FF last among equals: zero fill and erased flash are
// common), sixteen positions at a time, and a block is left as soon as no
// position in it passes, so most blocks cost the test of one or two lanes.
struct LaneFilter {
  std::array<int, 4> order = {0, 1, 2, 3};
  std::array<std::vector<uint8_t>, 4> bytes;  // by lane
  std::array<std::array<bool, 256>, 4> in{};  // by lane
#if defined(__SSE2__)
  struct Wanted {
    __m128i all16;  // the byte in all sixteen places
  };
  std::array<std::vector<Wanted>, 4> wanted;  // by lane
#endif

  explicit LaneFilter(const std::vector<uint32_t>& values) {
    for (int lane = 0; lane < 4; ++lane) {
      std::vector<uint8_t>& b = bytes[static_cast<size_t>(lane)];
      for (uint32_t v : values) b.push_back(static_cast<uint8_t>(v >> (8 * lane)));
      std::sort(b.begin(), b.end());
      b.erase(std::unique(b.begin(), b.end()), b.end());
      for (uint8_t x : b) in[static_cast<size_t>(lane)][x] = true;
#if defined(__SSE2__)
      for (uint8_t x : b) wanted[static_cast<size_t>(lane)].push_back({_mm_set1_epi8(static_cast<char>(x))});
#endif
    }
    const auto cost = [&](int lane) {
      const std::vector<uint8_t>& b = bytes[static_cast<size_t>(lane)];
      const bool common = std::binary_search(b.begin(), b.end(), uint8_t{0x00}) ||
                          std::binary_search(b.begin(), b.end(), uint8_t{0xFF});
      return 2 * b.size() + (common ? 1 : 0);
    };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return cost(x) < cost(y); });
  }

  bool Passes(const uint8_t* p) const {
    for (int lane : order)
      if (!in[static_cast<size_t>(lane)][p[lane]]) return false;
    return true;
  }

#if defined(__SSE2__)
  // Bit i set when position p + i passes, for the positions in `grid`
  // (i in 0..15). Reads p[0 .. 18].
  uint32_t Mask(const uint8_t* p, uint32_t grid) const {
    uint32_t mask = grid;
    for (int lane : order) {
      const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lane));
      __m128i match = _mm_setzero_si128();
      for (const Wanted& w : wanted[static_cast<size_t>(lane)])
        match = _mm_or_si128(match, _mm_cmpeq_epi8(window, w.all16));
      mask &= static_cast<uint32_t>(_mm_movemask_epi8(match));
      if (mask == 0) return 0;
    }
    return mask;
  }
#endif
};

// The queries whose `from` has one parity: they share the grid of positions.
// False when the pass ended with optional queries open.
bool FindWordsOnGrid(const uint8_t* data, int64_t last, std::vector<WordQuery*> open) {
  if (open.empty()) return true;
  int64_t q = open.front()->from;
  for (const WordQuery* query : open) q = std::min(q, query->from);
  const auto required_open = [&] {
    return std::any_of(open.begin(), open.end(), [](const WordQuery* query) { return query->required; });
  };
  while (required_open() && q <= last) {
    std::vector<uint32_t> values;
    for (const WordQuery* query : open) values.push_back(query->value);
    const LaneFilter filter(values);
    std::sort(values.begin(), values.end());
    // Takes the position when it holds an open query's value; true when a
    // query was answered (the filter is then rebuilt for the rest).
    auto take = [&](int64_t at) {
      const uint32_t w = Load32(data + at);
      if (!std::binary_search(values.begin(), values.end(), w)) return false;
      bool answered = false;
      for (auto it = open.begin(); it != open.end();) {
        if ((*it)->value == w && (*it)->from <= at) {
          (*it)->hit = at;
          it = open.erase(it);
          answered = true;
        } else {
          ++it;
        }
      }
      return answered;
    };
    bool answered = false;
#if defined(__SSE2__)
    for (; !answered && q + kLanes - 1 <= last; q += kLanes) {
      uint32_t mask = filter.Mask(data + q, 0x5555u);
      while (mask != 0 && !answered) {
        const int64_t at = q + __builtin_ctz(mask);
        mask &= mask - 1;
        if (take(at)) {
          answered = true;
          q = at + 2 - kLanes;  // the loop's step lands on the next grid position
        }
      }
    }
#endif
    for (; !answered && q <= last; q += 2) {
      if (filter.Passes(data + q) && take(q)) {
        answered = true;
        q += 2;
        break;
      }
    }
    if (!answered) return true;  // every position examined
  }
  return open.empty() || q > last;
}

}  // namespace

bool FindWordsEven(const uint8_t* data, int64_t last, std::span<WordQuery> queries) {
  std::vector<WordQuery*> even, odd;
  for (WordQuery& query : queries) {
    query.hit.reset();
    if (query.from <= last) (query.from % 2 == 0 ? even : odd).push_back(&query);
  }
  const bool even_complete = FindWordsOnGrid(data, last, std::move(even));
  const bool odd_complete = FindWordsOnGrid(data, last, std::move(odd));
  return even_complete && odd_complete;
}

std::optional<int64_t> FindLastWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  for (int64_t q = last; q >= from; --q)
    if (Load32(data + q) == value) return q;
  return std::nullopt;
}

}  // namespace mirvane
