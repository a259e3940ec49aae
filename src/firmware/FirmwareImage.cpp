#include "firmware/FirmwareImage.h"

#include <algorithm>

namespace mirvane {

void FirmwareImage::Fail(int64_t offset) const {
  if (offset < 0) throw IoError(file_, offset, "read before the start of the file");
  throw IoError(file_, std::max(offset, size()), "read past the end of the file");
}

}  // namespace mirvane
