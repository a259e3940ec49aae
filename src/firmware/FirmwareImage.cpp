#include "firmware/FirmwareImage.h"

#include <algorithm>

namespace mirvane {

std::string FirmwareFormatError::PlainReason() const {
  // The analysis reads the first words of every file: a file this short has
  // no firmware structure at all.
  if (file_size_ == 0) return "it is empty";
  if (file_size_ < 16) return "it is only " + std::to_string(file_size_) + (file_size_ == 1 ? " byte" : " bytes") + " long";
  return "its contents point outside the file";
}

IoError ChangedWhileRead(const std::string& file) {
  return IoError(file, std::nullopt, "changed while it was read; open it again");
}

void FirmwareImage::Fail(int64_t offset) const {
  if (offset < 0) throw FirmwareFormatError(file_, offset, "read before the start of the file", size());
  throw FirmwareFormatError(file_, std::max(offset, size()), "read past the end of the file", size());
}

}  // namespace mirvane
