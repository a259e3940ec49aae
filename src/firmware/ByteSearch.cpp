#include "firmware/ByteSearch.h"

#include <cstring>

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

// Positions are tested a block at a time without an early exit, which the
// compiler turns into vector compares; only a block with a hit is looked at
// position by position.
constexpr int64_t kBlock = 64;

template <typename Hit>
std::optional<int64_t> FindFirst(int64_t from, int64_t last, int64_t step, Hit hit) {
  int64_t q = from;
  while (q + (kBlock - 1) * step <= last) {
    bool any = false;
    for (int64_t k = 0; k < kBlock; ++k) any |= hit(q + k * step);
    if (any) {
      for (int64_t k = 0; k < kBlock; ++k)
        if (hit(q + k * step)) return q + k * step;
    }
    q += kBlock * step;
  }
  for (; q <= last; q += step)
    if (hit(q)) return q;
  return std::nullopt;
}

}  // namespace

std::optional<int64_t> FindWordEven(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  return FindFirst(from, last, 2, [&](int64_t q) { return Load32(data + q) == value; });
}

std::optional<int64_t> FindHalfWordEven(const uint8_t* data, int64_t from, int64_t last, uint16_t value) {
  return FindFirst(from, last, 2, [&](int64_t q) { return Load16(data + q) == value; });
}

std::optional<int64_t> FindWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  return FindFirst(from, last, 1, [&](int64_t q) { return Load32(data + q) == value; });
}

std::optional<int64_t> FindLastWord(const uint8_t* data, int64_t from, int64_t last, uint32_t value) {
  for (int64_t q = last; q >= from; --q)
    if (Load32(data + q) == value) return q;
  return std::nullopt;
}

}  // namespace mirvane
