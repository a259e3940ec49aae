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

// The prefilter of the block loops: two byte lanes of the wanted words (a
// lane is the byte at offset 0..3 of the word), and each lane's bytes among
// the wanted words. A position can hold a wanted word only when its byte in
// each lane is one of that lane's bytes, so a block loop compares those two
// lanes and hands only the positions that pass to the exact test. The lanes
// with the fewest distinct bytes are taken, one that admits 00 or FF last
// among near-equals (zero fill and erased flash are common); a lane with more
// than kMaxBytes is never taken (it passes nearly everything). With one lane
// to take, it is compared twice; with none, there is nothing to filter on.
struct BlockLanes {
  static constexpr int kLanes = 2;
  static constexpr int kMaxBytes = 32;
  int offset[kLanes] = {0, 0};
  // Each lane padded to kMaxBytes with its first byte, so that comparing a
  // lane with fewer bytes over a fixed count repeats a compare, which
  // changes nothing.
  uint8_t bytes[kLanes][kMaxBytes] = {};
  int count = 0;        // the most bytes of the two lanes
  bool usable = false;  // some lane can be filtered on

  BlockLanes(const uint32_t* values, size_t n, int width) {
    struct Lane {
      int offset = 0;
      int count = 0;
      bool common = false;
      bool too_many = false;
      uint8_t bytes[kMaxBytes] = {};
    };
    // Built for every search, so cheap for the one value most have.
    Lane all[4];
    for (int lane = 0; lane < width; ++lane) {
      Lane& l = all[lane];
      l.offset = lane;
      for (size_t k = 0; k < n && !l.too_many; ++k) {
        const uint8_t b = static_cast<uint8_t>(values[k] >> (8 * lane));
        if (std::find(l.bytes, l.bytes + l.count, b) != l.bytes + l.count) continue;
        l.common = l.common || b == 0x00 || b == 0xFF;
        if (l.count == kMaxBytes) {
          l.too_many = true;
        } else {
          l.bytes[l.count++] = b;
        }
      }
    }
    std::array<int, 4> order = {0, 1, 2, 3};
    const auto cost = [&](int lane) { return all[lane].too_many ? 1000 : 2 * all[lane].count + (all[lane].common ? 3 : 0); };
    std::stable_sort(order.begin(), order.begin() + width, [&](int x, int y) { return cost(x) < cost(y); });
    int taken = 0;
    for (int k = 0; k < width && taken < kLanes; ++k)
      if (!all[order[static_cast<size_t>(k)]].too_many) ++taken;
    usable = taken > 0;
    if (!usable) return;
    for (int k = 0; k < kLanes; ++k) {
      const Lane& lane = all[order[static_cast<size_t>(k < taken ? k : 0)]];
      offset[k] = lane.offset;
      count = std::max(count, lane.count);
      for (int j = 0; j < kMaxBytes; ++j) bytes[k][j] = lane.bytes[j < lane.count ? j : 0];
    }
  }
};

#if defined(MIRVANE_X86_VECTORS)
bool WideAvailable() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}
bool use_wide = WideAvailable();

// The block loops, one per vector width: from q in blocks of the width while
// the whole block lies in [q, last], the positions on `grid` (a bit per
// position, relative to the block) that pass the lanes are handed to `exact`
// in order. Returns the first position `exact` takes (in `hit`), or where the
// blocks stopped; the caller tests the rest one by one. A block at b reads
// b .. b + width - 1 + the highest lane offset. Both lanes are compared in
// every block: a branch on the first one's result would be taken at random on
// code-like bytes and cost more than the second compare it saves.
//
// Written out for each width: the wide one must be compiled for AVX2 as a
// whole (intrinsics cannot be inlined into code compiled without it), and
// the narrow one must not be.
template <int kCount, typename Exact>
int64_t NarrowBlocks(const uint8_t* data, int64_t q, int64_t last, uint32_t grid, const BlockLanes& lanes,
                     Exact& exact, std::optional<int64_t>& hit) {
  __m128i want[BlockLanes::kLanes][kCount];
  for (int k = 0; k < BlockLanes::kLanes; ++k)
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
  __m256i want[BlockLanes::kLanes][kCount];
  for (int k = 0; k < BlockLanes::kLanes; ++k)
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

// The block loop for the lanes' byte count.
template <typename Exact>
int64_t Blocks(const uint8_t* data, int64_t q, int64_t last, uint32_t grid, const BlockLanes& lanes, Exact& exact,
               std::optional<int64_t>& hit) {
  if (!lanes.usable) return q;  // every position is the exact test's
  if (use_wide) {
    if (lanes.count <= 1) return WideBlocks<1>(data, q, last, grid, lanes, exact, hit);
    if (lanes.count <= 3) return WideBlocks<3>(data, q, last, grid, lanes, exact, hit);
    if (lanes.count <= 8) return WideBlocks<8>(data, q, last, grid, lanes, exact, hit);
    return WideBlocks<BlockLanes::kMaxBytes>(data, q, last, grid, lanes, exact, hit);
  }
  if (lanes.count <= 1) return NarrowBlocks<1>(data, q, last, grid, lanes, exact, hit);
  if (lanes.count <= 3) return NarrowBlocks<3>(data, q, last, grid, lanes, exact, hit);
  if (lanes.count <= 8) return NarrowBlocks<8>(data, q, last, grid, lanes, exact, hit);
  return NarrowBlocks<BlockLanes::kMaxBytes>(data, q, last, grid, lanes, exact, hit);
}
#endif

// Positions tested one by one before a search chooses its lanes: most
// searches end within a few positions, and for them choosing the lanes would
// cost more than the whole search.
constexpr int64_t kOneByOne = 64;

// The first q in {from, from + step, ...}, q <= last, that `exact` takes.
// `exact` decides alone: the lanes (from `choose_lanes`, only when the search
// gets that far) spare it positions that cannot match.
template <typename ChooseLanes, typename Exact>
std::optional<int64_t> Scan(const uint8_t* data, int64_t from, int64_t last, int64_t step, ChooseLanes choose_lanes,
                            Exact exact) {
  int64_t q = from;
  for (const int64_t lead_last = std::min(last, from + kOneByOne); q <= lead_last; q += step)
    if (exact(q)) return q;
#if defined(MIRVANE_X86_VECTORS)
  if (q <= last) {
    std::optional<int64_t> hit;
    const uint32_t grid = step == 1 ? 0xFFFFFFFFu : 0x55555555u;
    q = Blocks(data, q, last, grid, choose_lanes(), exact, hit);
    if (hit) return hit;
  }
#else
  (void)data;
  (void)choose_lanes;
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
  return Scan(data, from, last, 2, [&] { return BlockLanes(&value, 1, 4); }, [&](int64_t q) { return Load32(data + q) == value; });
}

std::optional<int64_t> FindHalfWordEven(const uint8_t* data, int64_t from, int64_t last, uint16_t value) {
  const uint32_t wide = value;
  return Scan(data, from, last, 2, [&] { return BlockLanes(&wide, 1, 2); }, [&](int64_t q) { return Load16(data + q) == value; });
}

std::optional<int64_t> FindWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  return Scan(data, from, last, 1, [&] { return BlockLanes(&value, 1, 4); }, [&](int64_t q) { return Load32(data + q) == value; });
}

std::optional<int64_t> FindAnyWord(const uint8_t* data, int64_t from, int64_t last, uint32_t a, uint32_t b,
                                   uint32_t c) {
  const uint32_t values[] = {a, b, c};
  return Scan(data, from, last, 1, [&] { return BlockLanes(values, 3, 4); }, [&](int64_t q) {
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
    // it answers leave, and the lanes are chosen again for the rest.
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
    const std::optional<int64_t> at = Scan(
        data, q, last, 2, [&] { return BlockLanes(values.data(), values.size(), 4); }, take);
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
