#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tools {

// The bytes of one raw frame, in a buffer of exactly the frame's size that
// nothing but the read has written (no zero fill: its pages are touched once).
struct RawFrame {
  std::unique_ptr<uint8_t[]> data;
  std::size_t size = 0;

  std::span<const uint8_t> bytes() const { return {data.get(), size}; }
};

// Reads the first `size` bytes of the file at `path` (a regular file or a
// pipe); bytes after them are not read. Throws std::runtime_error naming the
// path and what failed; for a file that ends sooner, the bytes it has and the
// `what` the frame needs them for ("a 720x576 I420 frame").
RawFrame ReadRawFrame(const std::string& path, std::size_t size, const std::string& what);

}  // namespace tools
