#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mirvane {

// The write target of a replacement, held in memory and committed whole at
// the end. It is written like a file: at a position that moves on with every
// byte. Its length never changes: a firmware image is a flash chip's
// content, and bytes past its end would be a stream cut off by the chip's
// end. A write or a position past the end is an input/output error, so the
// replacement ends with nothing committed.
class WriteTarget {
 public:
  WriteTarget(std::string path, std::vector<uint8_t> bytes)
      : path_(std::move(path)), bytes_(std::move(bytes)) {}

  const std::string& path() const { return path_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

  int64_t Position() const { return position_; }
  void Seek(int64_t at);

  void Put(uint8_t byte);
  void Put(std::span<const uint8_t> data);
  void PutU16(uint16_t v);  // little-endian
  void PutU32(uint32_t v);  // little-endian

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace mirvane
