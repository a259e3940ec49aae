#include "StreamTrim.h"

#include <unistd.h>

#include <cerrno>

namespace yuvtrim {
namespace {

// One block for the whole run, as the copy never holds more than one read.
unsigned char buffer[kBlockSize];

// Writes all `size` bytes, going on after partial writes and interrupts.
bool WriteAll(int out, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(out, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool CopyWithoutHead(int in, int out, std::size_t skip) {
  for (;;) {
    const ssize_t got = ::read(in, buffer, kBlockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    std::size_t size = static_cast<std::size_t>(got);
    // Invariant: `skip` counts the header bytes not yet seen on the stream.
    const std::size_t dropped = size < skip ? size : skip;
    skip -= dropped;
    if (!WriteAll(out, buffer + dropped, size - dropped)) return false;
  }
}

}  // namespace yuvtrim
