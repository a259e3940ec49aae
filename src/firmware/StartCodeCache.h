#pragma once

#include <cstdint>
#include <optional>

#include "firmware/FirmwareImage.h"

namespace mirvane {

// The first position at or after a given one whose 4-byte window holds a
// fixed value, remembered between calls: chunks whose searches run to the
// same far start code are searched once in all, not once each.
class StartCodeCache {
 public:
  StartCodeCache(const FirmwareImage& image, uint32_t value) : image_(image), value_(value) {}

  // The first x >= from with the window at x equal to the value. Throws
  // IoError (at the end of the file) when none lies before the end.
  int64_t Find(int64_t from);

 private:
  const FirmwareImage& image_;
  uint32_t value_;
  // No match in [searched_from_, hit_), a match at hit_ (or none at all).
  int64_t searched_from_ = -1;
  std::optional<int64_t> hit_;
};

}  // namespace mirvane
