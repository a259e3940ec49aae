#pragma once

// For readers that take a file name: each input is written to one file in a
// private directory (mode 0700, made with mkdtemp), removed at exit.

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirvane::fuzz {

class FuzzFile {
 public:
  explicit FuzzFile(const std::string& name);
  ~FuzzFile();
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  // Replaces the file's content with the bytes and returns its path.
  const std::string& Write(const uint8_t* data, size_t size);
  const std::string& path() const { return path_; }
  // Another name in the same directory.
  std::string Beside(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
  std::string path_;
};

}  // namespace mirvane::fuzz
