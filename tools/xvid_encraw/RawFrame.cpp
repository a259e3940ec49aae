/*
 * Fills a buffer straight from a file descriptor with POSIX reads and returns it only once it is
 * full.
 */
#include "xvid_encraw/RawFrame.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tools {

RawFrame ReadRawFrame(const std::string& path, std::size_t size, const std::string& what) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(path + ": cannot open the raw frame: " + std::strerror(errno));
  RawFrame frame{std::make_unique_for_overwrite<uint8_t[]>(size), size};
  std::size_t filled = 0;
  // One read may deliver less than asked, as pipes often do, so each continues at filled. A size
  // of 0 skips the loop.
  while (filled < size) {
    const ssize_t got = ::read(fd, frame.data.get() + filled, size - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      // close() may overwrite errno, so the read's error is saved first for the message.
      const int error = errno;
      ::close(fd);
      throw std::runtime_error(path + ": read failed at offset " + std::to_string(filled) + ": " +
                               std::strerror(error));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (filled < size) {
    throw std::runtime_error(path + ": " + std::to_string(filled) + " bytes, " + what + " needs " +
                             std::to_string(size));
  }
  return frame;
}

}  // namespace tools
