#include "platform/ContentHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mirvane {
namespace {

constexpr uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kP5 = 0x27D4EB2F165667C5ULL;

constexpr uint64_t Rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Little-endian reads, whatever the machine's byte order: one load on a
// little-endian machine (the byte loop is not always merged into one).
uint64_t Read64(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = v << 8 | p[k];
  return v;
}
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Round(uint64_t acc, uint64_t lane) { return Rotl(acc + lane * kP2, 31) * kP1; }
uint64_t Merge(uint64_t acc, uint64_t v) { return (acc ^ Round(0, v)) * kP1 + kP4; }

void InitLanes(uint64_t (&v)[4]) {
  v[0] = kP1 + kP2;
  v[1] = kP2;
  v[2] = 0;
  v[3] = 0 - kP1;
}

// Four independent lanes keep the multiplier busy: a few GB/s. The lanes
// stay in registers for the loop.
const uint8_t* Stripes(uint64_t (&v)[4], const uint8_t* p, const uint8_t* end) {
  uint64_t v0 = v[0], v1 = v[1], v2 = v[2], v3 = v[3];
  for (; end - p >= 32; p += 32) {
    v0 = Round(v0, Read64(p));
    v1 = Round(v1, Read64(p + 8));
    v2 = Round(v2, Read64(p + 16));
    v3 = Round(v3, Read64(p + 24));
  }
  v[0] = v0, v[1] = v1, v[2] = v2, v[3] = v3;
  return p;
}

// The hash of `total` bytes from the lane state (when 32 or more went into
// it) and the last tail bytes (fewer than 32).
uint64_t Close(const uint64_t (&v)[4], bool started, uint64_t total, const uint8_t* p, const uint8_t* end) {
  uint64_t h;
  if (started) {
    h = Rotl(v[0], 1) + Rotl(v[1], 7) + Rotl(v[2], 12) + Rotl(v[3], 18);
    h = Merge(h, v[0]);
    h = Merge(h, v[1]);
    h = Merge(h, v[2]);
    h = Merge(h, v[3]);
  } else {
    h = kP5;
  }
  h += total;
  for (; end - p >= 8; p += 8) h = Rotl(h ^ Round(0, Read64(p)), 27) * kP1 + kP4;
  if (end - p >= 4) {
    h = Rotl(h ^ (Read32(p) * kP1), 23) * kP2 + kP3;
    p += 4;
  }
  for (; p < end; ++p) h = Rotl(h ^ (*p * kP5), 11) * kP1;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

}  // namespace

uint64_t ContentHash(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  const uint8_t* const end = p + bytes.size();
  uint64_t v[4];
  InitLanes(v);
  const bool started = bytes.size() >= 32;
  if (started) p = Stripes(v, p, end);
  return Close(v, started, bytes.size(), p, end);
}

void ContentHasher::Update(std::span<const uint8_t> bytes) {
  // An empty piece may have no data at all: memcpy must not see its null.
  if (bytes.empty()) return;
  if (total_ == 0) InitLanes(v_);
  total_ += bytes.size();
  const uint8_t* p = bytes.data();
  const uint8_t* const end = p + bytes.size();
  if (pending_size_ > 0) {
    const size_t take = std::min<size_t>(32 - pending_size_, static_cast<size_t>(end - p));
    std::memcpy(pending_ + pending_size_, p, take);
    pending_size_ += take;
    p += take;
    if (pending_size_ < 32) return;
    Stripes(v_, pending_, pending_ + 32);
    started_ = true;
    pending_size_ = 0;
  }
  if (end - p >= 32) {
    p = Stripes(v_, p, end);
    started_ = true;
  }
  std::memcpy(pending_, p, static_cast<size_t>(end - p));
  pending_size_ = static_cast<size_t>(end - p);
}

uint64_t ContentHasher::Finish() const {
  uint64_t v[4];
  if (total_ == 0) {
    InitLanes(v);
  } else {
    std::memcpy(v, v_, sizeof v);
  }
  return Close(v, started_, total_, pending_, pending_ + pending_size_);
}

}  // namespace mirvane
