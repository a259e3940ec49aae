#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "firmware/FirmwareImage.h"

namespace mirvane {

// The search for a sequence end code (00 00 01 B7) or program end code
// (00 00 01 B9) behind a sequence header. It reads the bytes in groups: a
// non-zero byte is passed over; 00 and a non-zero byte are passed over; after
// 00 00 and a byte other than 01 it resumes at the second 00; after 00 00 01
// and a code byte other than B7/B9 it resumes after the code byte. So the
// group structure decides which codes are seen (00 00 01 00 00 01 B7 hides the
// end code).
//
// The search from a group start always takes the same path, so positions
// known to lead to the end of the file are remembered: a file full of
// sequence headers without an end code is searched once, not once per header.
class EndCodeSearch {
 public:
  explicit EndCodeSearch(const FirmwareImage& image) : image_(image) {}

  // Searches from `from`. Returns the offset just past the end code, or
  // nothing when the end of the file is reached first or right after the
  // code ("endless" stream). Throws IoError when a group that began with 00
  // runs past the end of the file.
  std::optional<int64_t> Find(int64_t from);

 private:
  enum class Step { Next, Found };
  // Moves `pos` over one group; Found when the group was an end code.
  Step Group(int64_t& pos) const;
  bool KnownEndless(int64_t pos) const;
  void MarkEndless(int64_t from);

  const FirmwareImage& image_;
  // One bit per position: a group starting here leads to the end of the file.
  std::vector<uint64_t> endless_;
};

}  // namespace mirvane
