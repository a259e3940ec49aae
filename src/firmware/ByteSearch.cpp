#include "firmware/ByteSearch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define MIRVANE_X86_VECTORS 1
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

// A prefilter on the byte lanes of a word: a position can hold one of the
// wanted values only when its byte in each lane is one of those values' bytes
// there. The lanes are tested in order of fewest distinct bytes, a lane that
// admits 00 or FF last among near-equals (zero fill and erased flash are
// common), and a block of positions is left as soon as none passes, so most
// blocks cost the test of one or two lanes. A lane with many distinct bytes
// is not tested: it would pass nearly everything. The filter never rejects
// a wanted value; the caller's exact test decides.
struct LaneFilter {
  static constexpr int kMaxBytes = 32;
  struct Lane {
    int offset = 0;  // byte of the word: 0 is the lowest
    int count = 0;
    std::array<uint8_t, kMaxBytes> bytes{};
  };
  std::array<Lane, 4> lanes{};
  int tested = 0;  // lanes[0 .. tested) are tested, in this order

  LaneFilter(const uint32_t* values, size_t n, int width) {
    std::array<std::array<bool, 256>, 4> seen{};
    std::array<Lane, 4> all{};
    std::array<bool, 4> common{};
    std::array<bool, 4> too_many{};
    for (int lane = 0; lane < width; ++lane) {
      Lane& l = all[static_cast<size_t>(lane)];
      l.offset = lane;
      for (size_t k = 0; k < n; ++k) {
        const uint8_t b = static_cast<uint8_t>(values[k] >> (8 * lane));
        if (seen[static_cast<size_t>(lane)][b]) continue;
        seen[static_cast<size_t>(lane)][b] = true;
        common[static_cast<size_t>(lane)] = common[static_cast<size_t>(lane)] || b == 0x00 || b == 0xFF;
        if (l.count == kMaxBytes) {
          too_many[static_cast<size_t>(lane)] = true;
        } else {
          l.bytes[static_cast<size_t>(l.count++)] = b;
        }
      }
    }
    std::array<int, 4> order = {0, 1, 2, 3};
    const auto cost = [&](int lane) {
      return 2 * all[static_cast<size_t>(lane)].count + (common[static_cast<size_t>(lane)] ? 3 : 0);
    };
    std::stable_sort(order.begin(), order.begin() + width, [&](int x, int y) { return cost(x) < cost(y); });
    for (int k = 0; k < width; ++k)
      if (!too_many[static_cast<size_t>(order[static_cast<size_t>(k)])])
        lanes[static_cast<size_t>(tested++)] = all[static_cast<size_t>(order[static_cast<size_t>(k)])];
  }
};

#if defined(MIRVANE_X86_VECTORS)
bool WideAvailable() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}
bool use_wide = WideAvailable();

constexpr int kBlockLanes = 2;

// The block loops, one per vector width: from q in blocks of the width while
// the whole block lies in [q, last], the positions on `grid` (a bit per
// position, relative to the block) that pass the filter are handed to
// `exact` in order. Returns the first position `exact` takes (in `hit`), or
// where the blocks stopped; the caller tests the rest one by one. A block at
// b reads b .. b + width - 1 + the filter's highest lane.
//
// Only the filter's first kBlockLanes lanes are tested, every one in every
// block: a branch on the first lane's result would be taken at random on
// code-like bytes and cost more than the second test it saves.
//
// Written out for each width: the wide one must be compiled for AVX2 as a
// whole (intrinsics cannot be inlined into code compiled without it), and
// the narrow one must not be.
// The lanes a block loop tests: the filter's first kBlockLanes (its only
// lane twice when it tests one), each padded to kMaxBytes with its first
// byte, so that a loop over the first kCount bytes of a lane with fewer
// repeats a compare, which changes nothing.
struct BlockLanes {
  int offset[kBlockLanes];
  uint8_t bytes[kBlockLanes][LaneFilter::kMaxBytes];
  int count = 0;  // the most bytes of a tested lane

  explicit BlockLanes(const LaneFilter& filter) {  // requires filter.tested >= 1
    for (int k = 0; k < kBlockLanes; ++k) {
      const LaneFilter::Lane& lane = filter.lanes[static_cast<size_t>(k < filter.tested ? k : 0)];
      offset[k] = lane.offset;
      count = std::max(count, lane.count);
      for (int j = 0; j < LaneFilter::kMaxBytes; ++j)
        bytes[k][j] = lane.bytes[static_cast<size_t>(j < lane.count ? j : 0)];
    }
  }
};

template <int kCount, typename Exact>
int64_t NarrowBlocks(const uint8_t* data, int64_t q, int64_t last, uint32_t grid, const BlockLanes& lanes,
                     Exact& exact, std::optional<int64_t>& hit) {
  __m128i want[kBlockLanes][kCount];
  for (int k = 0; k < kBlockLanes; ++k)
    for (int j = 0; j < kCount; ++j) want[k][j] = _mm_set1_epi8(static_cast<char>(lanes.bytes[k][j]));
  const int first = lanes.offset[0], second = lanes.offset[1];
  for (; q + 15 <= last; q += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + q + first));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + q + second));
    __m128i match_a = _mm_cmpeq_epi8(a, want[0][0]), match_b = _mm_cmpeq_epi8(b, want[1][0]);
    for (int j = 1; j < kCount; ++j) {
      match_a = _mm_or_si128(match_a, _mm_cmpeq_epi8(a, want[0][j]));
      match_b = _mm_or_si128(match_b, _mm_cmpeq_epi8(b, want[1][j]));
    }
    uint32_t mask = grid & 0xFFFFu & static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(match_a, match_b)));
    for (; mask != 0; mask &= mask - 1) {
      const int64_t at = q + __builtin_ctz(mask);
      if (exact(at)) {
        hit = at;
        return at;
      }
    }
  }
  return q;
}

template <int kCount, typename Exact>
__attribute__((target("avx2"))) int64_t WideBlocks(const uint8_t* data, int64_t q, int64_t last, uint32_t grid,
                                                   const BlockLanes& lanes, Exact& exact,
                                                   std::optional<int64_t>& hit) {
  __m256i want[kBlockLanes][kCount];
  for (int k = 0; k < kBlockLanes; ++k)
    for (int j = 0; j < kCount; ++j) want[k][j] = _mm256_set1_epi8(static_cast<char>(lanes.bytes[k][j]));
  const int first = lanes.offset[0], second = lanes.offset[1];
  for (; q + 31 <= last; q += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + q + first));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + q + second));
    __m256i match_a = _mm256_cmpeq_epi8(a, want[0][0]), match_b = _mm256_cmpeq_epi8(b, want[1][0]);
    for (int j = 1; j < kCount; ++j) {
      match_a = _mm256_or_si256(match_a, _mm256_cmpeq_epi8(a, want[0][j]));
      match_b = _mm256_or_si256(match_b, _mm256_cmpeq_epi8(b, want[1][j]));
    }
    uint32_t mask = grid & static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(match_a, match_b)));
    for (; mask != 0; mask &= mask - 1) {
      const int64_t at = q + __builtin_ctz(mask);
      if (exact(at)) {
        hit = at;
        return at;
      }
    }
  }
  return q;
}

// The block loop for the widest tested lane.
template <typename Exact>
int64_t Blocks(const uint8_t* data, int64_t q, int64_t last, uint32_t grid, const LaneFilter& filter, Exact& exact,
               std::optional<int64_t>& hit) {
  if (filter.tested == 0) return q;  // nothing to filter on: every position is the exact test's
  const BlockLanes lanes(filter);
  if (use_wide) {
    if (lanes.count <= 1) return WideBlocks<1>(data, q, last, grid, lanes, exact, hit);
    if (lanes.count <= 3) return WideBlocks<3>(data, q, last, grid, lanes, exact, hit);
    if (lanes.count <= 8) return WideBlocks<8>(data, q, last, grid, lanes, exact, hit);
    return WideBlocks<LaneFilter::kMaxBytes>(data, q, last, grid, lanes, exact, hit);
  }
  if (lanes.count <= 1) return NarrowBlocks<1>(data, q, last, grid, lanes, exact, hit);
  if (lanes.count <= 3) return NarrowBlocks<3>(data, q, last, grid, lanes, exact, hit);
  if (lanes.count <= 8) return NarrowBlocks<8>(data, q, last, grid, lanes, exact, hit);
  return NarrowBlocks<LaneFilter::kMaxBytes>(data, q, last, grid, lanes, exact, hit);
}
#endif

// The first q in {from, from + step, ...}, q <= last, that passes the filter
// and that `exact` takes. `exact` decides alone: the filter only spares it
// the positions that cannot match.
template <typename Exact>
std::optional<int64_t> Scan(const uint8_t* data, int64_t from, int64_t last, int64_t step, const LaneFilter& filter,
                            Exact exact) {
  int64_t q = from;
#if defined(MIRVANE_X86_VECTORS)
  std::optional<int64_t> hit;
  const uint32_t grid = step == 1 ? 0xFFFFFFFFu : 0x55555555u;
  q = Blocks(data, q, last, grid, filter, exact, hit);
  if (hit) return hit;
#else
  (void)filter;
#endif
  for (; q <= last; q += step)
    if (exact(q)) return q;
  return std::nullopt;
}

}  // namespace

bool WideSearchVectorsAvailable() {
#if defined(MIRVANE_X86_VECTORS)
  return WideAvailable();
#else
  return false;
#endif
}

void UseWideSearchVectors(bool wide) {
#if defined(MIRVANE_X86_VECTORS)
  use_wide = wide && WideAvailable();
#else
  (void)wide;
#endif
}

std::optional<int64_t> FindWordEven(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  return Scan(data, from, last, 2, LaneFilter(&value, 1, 4), [&](int64_t q) { return Load32(data + q) == value; });
}

std::optional<int64_t> FindHalfWordEven(const uint8_t* data, int64_t from, int64_t last, uint16_t value) {
  const uint32_t wide = value;
  return Scan(data, from, last, 2, LaneFilter(&wide, 1, 2), [&](int64_t q) { return Load16(data + q) == value; });
}

std::optional<int64_t> FindWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  return Scan(data, from, last, 1, LaneFilter(&value, 1, 4), [&](int64_t q) { return Load32(data + q) == value; });
}

std::optional<int64_t> FindAnyWord(const uint8_t* data, int64_t from, int64_t last, uint32_t a, uint32_t b,
                                   uint32_t c) {
  const uint32_t values[] = {a, b, c};
  return Scan(data, from, last, 1, LaneFilter(values, 3, 4), [&](int64_t q) {
    const uint32_t w = Load32(data + q);
    return w == a || w == b || w == c;
  });
}

namespace {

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
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    // Takes the position when it holds an open query's value; the queries
    // it answers leave, and the filter is rebuilt for the rest.
    const auto take = [&](int64_t at) {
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
    const std::optional<int64_t> at = Scan(data, q, last, 2, LaneFilter(values.data(), values.size(), 4), take);
    if (!at) return true;  // every position examined
    q = *at + 2;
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
