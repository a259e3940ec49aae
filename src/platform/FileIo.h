#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "platform/ContentHash.h"
#include "platform/FileIdentity.h"

namespace mirvane {

// Owns a file descriptor and closes it when it goes, whichever way the scope
// ends.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset();

 private:
  int fd_ = -1;
};

// Writes every byte, going on after short writes and interruptions. Throws
// IoError naming `path` and the offset reached when a write fails.
void WriteAll(int fd, const uint8_t* data, size_t size, const std::string& path);

// Opens a file for reading when it is a regular one, and gives its status in
// `st`. Opened without waiting: a FIFO would otherwise block the open until
// a writer comes. Anything but a regular file is refused (IoError naming
// it): a device such as /dev/zero never ends and a FIFO may never deliver.
UniqueFd OpenRegularFile(const std::string& path, struct stat& st);

// Reads a whole regular file into memory. Throws IoError naming the file when
// it cannot be opened or read, or is not a regular file (checked before a
// byte is read, and without waiting for a FIFO's writer). With a hasher, the
// bytes also go through it as they are read.
std::vector<uint8_t> ReadWholeFile(const std::string& path, ContentHasher* hasher = nullptr);

// A zeroed buffer of n bytes for a whole file, asked for in huge pages.
std::vector<uint8_t> FileBuffer(size_t n);

// ContentHash of a regular file's bytes, read in pieces into one small
// buffer (nothing of the size of the file is allocated); refuses what
// ReadWholeFile refuses.
uint64_t HashWholeFile(const std::string& path);

// Creates (or truncates) the file and writes the bytes; a new file gets mode
// 0666 less the umask. Throws IoError.
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

bool FileExists(const std::string& path);

// What stat says of the file (links followed), or nothing when there is none.
std::optional<FileStatus> StatusOf(const std::string& path);

// What lstat says of the name itself (a symbolic link is not followed), or
// nothing when the name is free.
std::optional<FileStatus> LinkStatusOf(const std::string& path);

// The size of the file, or nothing when there is no such file.
std::optional<int64_t> FileSize(const std::string& path);

// Removes the file if it exists; a missing file is not an error.
void RemoveIfExists(const std::string& path);

}  // namespace mirvane
