#include "pvw32con/JpegEnd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace tools {

bool JpegEndsWhole(const std::vector<uint8_t>& b) {
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return true;
  size_t p = 2;
  for (;;) {
    while (p < b.size() && b[p] == 0xFF && p + 1 < b.size() && b[p + 1] == 0xFF) ++p;  // fill bytes
    if (p + 2 > b.size() || b[p] != 0xFF) return false;
    const uint8_t marker = b[p + 1];
    p += 2;
    if (marker == 0xD9) return false;  // the image ends before any scan
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a segment
    if (p + 2 > b.size()) return false;
    const size_t length = static_cast<size_t>(b[p] << 8 | b[p + 1]);
    if (length < 2) return false;
    p += length;
    if (marker == 0xDA) break;
  }
  static constexpr uint8_t kEnd[] = {0xFF, 0xD9};
  return p <= b.size() && std::search(b.begin() + static_cast<std::ptrdiff_t>(p), b.end(), std::begin(kEnd),
                                      std::end(kEnd)) != b.end();
}

namespace {

// Reads up to `count` bytes; fewer only at the end of the file or on an error.
std::size_t ReadUpTo(int fd, uint8_t* into, std::size_t count) {
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = ::read(fd, into + filled, count - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

}  // namespace

std::vector<uint8_t> ReadForCheck(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<uint8_t> bytes(2);
  std::size_t filled = ReadUpTo(fd, bytes.data(), bytes.size());
  if (filled == 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    // The rest in one read where the file tells its size (one byte more, so
    // that the read ends short at the end of the file); in growing pieces
    // where it does not (a pipe) or the file grew meanwhile.
    struct stat st {};
    std::size_t piece = std::size_t{64} << 10;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 2) piece = static_cast<std::size_t>(st.st_size) - 1;
    for (;;) {
      bytes.resize(filled + piece);
      const std::size_t got = ReadUpTo(fd, bytes.data() + filled, piece);
      filled += got;
      if (got < piece) break;
      piece = std::max(piece, filled);
    }
  }
  ::close(fd);
  bytes.resize(filled);
  return bytes;
}

}  // namespace tools
