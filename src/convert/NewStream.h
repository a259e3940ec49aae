#pragma once

#include <cstdint>
#include <string>

namespace mirvane {

// The stream a replacement writes: the bytes of the file at Path from Start
// to its end. Length is the file size minus Start at the time it was measured.
struct NewStream {
  std::string Path;
  int32_t Start = 0;
  int32_t Length = 0;
};

}  // namespace mirvane
