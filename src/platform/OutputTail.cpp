/*
 * Keeps a bounded tail of a byte stream: Append drops the oldest bytes, and Lines splits and
 * cleans what is left only when asked, so a line may arrive across several chunks.
 */
#include "platform/OutputTail.h"

#include <algorithm>

namespace mirvane {

void OutputTail::Append(std::string_view chunk) {
  if (chunk.size() >= kMaxBytes) {
    kept_.assign(chunk.substr(chunk.size() - kMaxBytes));
    return;
  }
  // With 1000 bytes kept, a chunk of 100 drops the first 76.
  const size_t overflow = kept_.size() + chunk.size() > kMaxBytes ? kept_.size() + chunk.size() - kMaxBytes : 0;
  kept_.erase(0, overflow);
  kept_.append(chunk);
}

std::vector<std::string> OutputTail::Lines() const {
  std::vector<std::string> lines;
  std::string line;
  auto finish = [&] {
    // Skipping empty pieces makes "\r\n" end one line, not two.
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
  };
  for (const char c : kept_) {
    if (c == '\n' || c == '\r') {
      finish();
    } else {
      const auto u = static_cast<unsigned char>(c);
      line.push_back(u == '\t' ? ' ' : (u < 0x20 || u > 0x7E) ? '?' : c);
    }
  }
  finish();
  if (lines.size() > kMaxLines) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kMaxLines));
  return lines;
}

}  // namespace mirvane
