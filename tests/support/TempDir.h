#pragma once

#include <string>
#include <vector>
#include <cstdint>

namespace mirvane::test {

// A private directory for one test, removed with its content afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes the bytes to `name` in the directory and returns its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> Read(const std::string& name) const;
  // Size of any file, -1 when there is none.
  static int64_t FileSize(const std::string& path);

 private:
  std::string path_;
};

}  // namespace mirvane::test
