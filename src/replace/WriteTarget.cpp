/*
 * Writes into the in-memory image at a running position, checking bounds before each change. The
 * multi-byte writers go through the span form of Put, so a value is stored whole or not at all.
 */
#include "replace/WriteTarget.h"

#include <algorithm>

#include "platform/IoError.h"

namespace mirvane {

void WriteTarget::Seek(int64_t at) {
  // A position equal to the size is accepted, as it is where a write of the last byte ends; a
  // further byte then throws.
  if (at < 0 || at > static_cast<int64_t>(bytes_.size()))
    throw IoError(path_, at, "position past the end of the file (" + std::to_string(bytes_.size()) +
                                 " bytes): it changed since it was analysed");
  position_ = at;
}

namespace {

IoError PastTheEnd(const std::string& path, int64_t at, size_t size) {
  return IoError(path, at,
                 "the new stream would be written past the end of the file (" + std::to_string(size) +
                     " bytes); nothing was written");
}

}  // namespace

void WriteTarget::Put(uint8_t byte) {
  if (position_ >= static_cast<int64_t>(bytes_.size())) throw PastTheEnd(path_, position_, bytes_.size());
  bytes_[static_cast<size_t>(position_)] = byte;
  ++position_;
}

void WriteTarget::Put(std::span<const uint8_t> data) {
  const size_t at = static_cast<size_t>(position_);
  // Tested before copying, so a failing span changes nothing. The error names the first offset
  // that does not fit. An empty span passes even at the very end.
  if (at + data.size() > bytes_.size()) throw PastTheEnd(path_, static_cast<int64_t>(bytes_.size()), bytes_.size());
  std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  position_ += static_cast<int64_t>(data.size());
}

void WriteTarget::PutU16(uint16_t v) {
  const uint8_t b[] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Put(b);
}

void WriteTarget::PutU32(uint32_t v) {
  const uint8_t b[] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                       static_cast<uint8_t>(v >> 24)};
  Put(b);
}

}  // namespace mirvane
