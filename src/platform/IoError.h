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

  const std::string& file() const { return file_; }
  const std::optional<int64_t>& offset() const { return offset_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::optional<int64_t> offset_;
  std::string reason_;
};

// IoError for a failed system call: the reason is strerror(errno_value).
IoError SystemIoError(const std::string& file, std::optional<int64_t> offset,
                      const std::string& what, int errno_value);

}  // namespace mirvane
