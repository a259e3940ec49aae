/*
 * Composes the what() text once, at construction, while file, offset and reason stay separate for
 * the accessors. WithSummary goes through the private constructor, which takes a finished message
 * and copies those three unchanged.
 */
#include "platform/IoError.h"

#include <cstring>

#include <fmt/format.h>

namespace mirvane {
namespace {

std::string Describe(const std::string& file, const std::optional<int64_t>& offset,
                     const std::string& reason) {
  // Hex is left out for a negative offset; 4096 reads "offset 4096 (0x00001000)".
  if (offset && *offset < 0) return fmt::format("{}: offset {}: {}", file, *offset, reason);
  if (offset) return fmt::format("{}: offset {} (0x{:08X}): {}", file, *offset, *offset, reason);
  return fmt::format("{}: {}", file, reason);
}

}  // namespace

// The base is initialised before the members, so Describe reads both strings before they are moved
// from.
IoError::IoError(std::string file, std::optional<int64_t> offset, std::string reason)
    : std::runtime_error(Describe(file, offset, reason)),
      file_(std::move(file)),
      offset_(offset),
      reason_(std::move(reason)) {}

IoError::IoError(const std::string& message, const IoError& detail)
    : std::runtime_error(message), file_(detail.file_), offset_(detail.offset_), reason_(detail.reason_) {}

IoError IoError::WithSummary(const std::string& summary) const {
  return IoError(summary + "\n\n" + what(), *this);
}

IoError SystemIoError(const std::string& file, std::optional<int64_t> offset,
                      const std::string& what, int errno_value) {
  return IoError(file, offset, what + ": " + std::strerror(errno_value));
}

}  // namespace mirvane
