#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirvane {

// The end of a program's text output, for the log when the program fails.
// Memory stays bounded however much the program writes: only the last
// kMaxBytes bytes are kept, and of those the last kMaxLines lines count.
class OutputTail {
 public:
  static constexpr size_t kMaxBytes = 1024;
  static constexpr size_t kMaxLines = 3;

  void Append(std::string_view chunk);

  // The last non-empty lines, oldest first. Lines end at "\n" or "\r" (a
  // progress display rewrites its line with "\r"); bytes outside printable
  // ASCII become "?", so a line is always fit for the log. A first line that
  // the byte bound cut is kept with what remains of it.
  std::vector<std::string> Lines() const;

 private:
  std::string kept_;
};

}  // namespace mirvane
