/*
 * Writes a finished picture straight to its final path, keeping that path in a global while the
 * file may be incomplete, so that a signal handler can delete it.
 */
#include "pvw32con/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tools {
namespace {

std::atomic<const char*> g_output_being_written{nullptr};

}  // namespace

const char* OutputBeingWritten() { return g_output_being_written.load(); }

void WriteOutput(const std::string& path, std::span<const uint8_t> encoded) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error(path + ": cannot create the converted picture: " + std::strerror(errno));
  g_output_being_written = path.c_str();
  const uint8_t* data = encoded.data();
  std::size_t left = encoded.size();
  int error = 0;
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error = errno;
      break;
    }
    // A write may take only part: 60 of 100 bytes leave 40, starting 60 further on.
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path.c_str());
  // Cleared after the unlink, so that a signal before it still finds the name, and before `path`,
  // whose characters it borrows, can go away.
  g_output_being_written = nullptr;
  if (error != 0) throw std::runtime_error(path + ": cannot write the converted picture: " + std::strerror(error));
}

}  // namespace tools
