#pragma once

#include <cstdint>
#include <span>

namespace mirvane {

// A 64-bit hash of the bytes (the XXH64 function, seed 0). It only tells
// whether a file's content changed since it was read; it is no protection
// against someone who wants two files to collide.
uint64_t ContentHash(std::span<const uint8_t> bytes);

// The same hash over bytes that come piece by piece (a file read in chunks):
// Update with the pieces in order, then Finish gives ContentHash of them all.
class ContentHasher {
 public:
  void Update(std::span<const uint8_t> bytes);
  uint64_t Finish() const;

 private:
  uint64_t v_[4];
  uint8_t pending_[32];  // bytes of a stripe not yet complete
  size_t pending_size_ = 0;
  uint64_t total_ = 0;
  bool started_ = false;  // a whole 32-byte stripe went into the lanes
};

}  // namespace mirvane
