/*
 * Builds the new content in a uniquely named sibling of the target, forces it to disk and only
 * then renames it. A failure once that sibling exists removes it before the throw.
 */
#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tools {
namespace {

[[noreturn]] void Fail(const std::string& path, const char* step, int error) {
  throw std::runtime_error(path + ": cannot " + step + ": " + std::strerror(error));
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) Fail(path, "create a temporary file", errno);
  // mkstemp makes the file 0600; the result is an ordinary output file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);

  const uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close and unlink may change errno.
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      Fail(temp, "write", error);
    }
    // A write may be short: with 10 bytes left and 4 taken, the loop goes round with 6.
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  const int synced = ::fsync(fd) == 0 ? 0 : errno;
  // Closes even after a failed fsync, so the descriptor is released; the fsync error is the one
  // reported.
  const int closed = ::close(fd) == 0 ? 0 : errno;
  if (synced != 0 || closed != 0) {
    ::unlink(temp.c_str());
    Fail(temp, "flush", synced != 0 ? synced : closed);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    Fail(path, "replace", error);
  }
}

}  // namespace tools
