/*
 * Moves whole files between disk and memory with plain POSIX calls and takes path strings apart.
 * Reading and writing throw on failure, naming the path, the system's reason and, once the
 * transfer loop runs, the offset reached. The size, existence and removal helpers throw no
 * IoError: a failure becomes their result or is dropped.
 */
#include "app/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/IoError.h"

namespace mirvane {
namespace {

// Closes the descriptor when the scope ends, whatever way it ends.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Disarms the destructor, so that the descriptor is not closed a second time.
  int release() { int fd = fd_; fd_ = -1; return fd; }

 private:
  int fd_;
};

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw SystemIoError(path, std::nullopt, "cannot open", errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw SystemIoError(path, std::nullopt, "cannot stat", errno);
  if (S_ISDIR(st.st_mode)) throw IoError(path, std::nullopt, "is a directory, not a file");
  std::vector<uint8_t> bytes;
  // The size is only a hint for the allocation: the loop reads to end-of-file, whatever length
  // that turns out to be.
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw SystemIoError(path, static_cast<int64_t>(bytes.size()), "cannot read", errno);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0) throw SystemIoError(path, std::nullopt, "cannot create", errno);
  size_t done = 0;
  // A write may take fewer bytes than offered: if 4 of 10 go out, the next call starts at byte 4.
  while (done < bytes.size()) {
    ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw SystemIoError(path, static_cast<int64_t>(done), "cannot write", errno);
    }
    done += static_cast<size_t>(put);
  }
  // Closed by hand because the destructor ignores the result, and some file systems report a
  // failed write only here.
  if (::close(fd.release()) != 0)
    throw SystemIoError(path, static_cast<int64_t>(done), "cannot close", errno);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<int64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_size);
}

void RemoveIfExists(const std::string& path) { ::unlink(path.c_str()); }

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Extension(const std::string& path) {
  // The directory goes first, so that "a.b/c" has no extension; "x.tar.gz" gives ".gz".
  std::string name = BaseName(path);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace mirvane
