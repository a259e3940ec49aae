#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace mirvane {

// The one input/output error of the program: a file operation that failed.
// It names the file, the byte offset where it failed (when there is one) and
// what failed. A command that meets it ends where it stood.
class IoError : public std::runtime_error {
 public:
  IoError(std::string file, std::optional<int64_t> offset, std::string reason);

  // The same error, told first in one plain sentence for the user and then
  // in its technical detail (file, offset, reason) after a blank line.
  IoError WithSummary(const std::string& summary) const;

  const std::string& file() const { return file_; }
  const std::optional<int64_t>& offset() const { return offset_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::optional<int64_t> offset_;
  std::string reason_;

  IoError(const std::string& message, const IoError& detail);
};

// IoError for a failed system call: the reason is strerror(errno_value).
IoError SystemIoError(const std::string& file, std::optional<int64_t> offset,
                      const std::string& what, int errno_value);

}  // namespace mirvane
