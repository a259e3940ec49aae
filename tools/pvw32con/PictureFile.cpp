/*
 * Reads a picture file whole into memory under a size cap, and finds the declared width and height
 * in its header bytes without decoding any pixels. The size readers work on the byte vector alone
 * and check its length before each access, so a file cut short gives no size instead of a read
 * past the end.
 */
#include "pvw32con/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tools {
namespace {

// Reads four bytes, lowest first, whatever the machine's own byte order. Like the two readers
// below it checks no bounds; the callers do that first.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

int Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

int Be16(const std::vector<uint8_t>& b, size_t at) { return b[at] << 8 | b[at + 1]; }

// Takes the error number as an argument because a close before the call may change errno.
[[noreturn]] void Fail(const std::string& path, int error) {
  throw std::runtime_error(path + ": cannot read the picture: " + std::strerror(error));
}

}  // namespace

std::vector<uint8_t> ReadPictureFile(const std::string& path, uint64_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path, errno);
  const auto too_large = [&] {
    ::close(fd);
    throw std::runtime_error(path + ": the file is larger than " + std::to_string(max_bytes >> 20) +
                             " MiB, more than any picture the converter reads takes");
  };
  // The size the file tells, one byte more so that the read ends short at
  // its end; growing pieces where it tells none (a pipe) or grew meanwhile.
  struct stat st {};
  std::size_t piece = std::size_t{64} << 10;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // Refuses an oversized regular file before any memory is reserved for it.
    if (static_cast<uint64_t>(st.st_size) > max_bytes) too_large();
    piece = static_cast<std::size_t>(st.st_size) + 1;
  }
  std::vector<uint8_t> bytes;
  std::size_t filled = 0;
  for (;;) {
    bytes.resize(filled + piece);
    const ssize_t got = ::read(fd, bytes.data() + filled, piece);
    // A read interrupted by a signal is repeated at the same position, as filled has not moved.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      Fail(path, error);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
    // Needed besides the fstat check, for a pipe or a file that grew after it.
    if (filled > max_bytes) too_large();
    // Asking for at least as much as is already held lets the buffer about double each time, which
    // keeps the copying low for long input of unknown size.
    piece = std::max(piece, filled);
  }
  ::close(fd);
  bytes.resize(filled);
  bytes.shrink_to_fit();
  return bytes;
}

bool LooksLikeJpeg(const std::vector<uint8_t>& b) { return b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8; }

bool LooksLikeBmp(const std::vector<uint8_t>& b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

std::optional<PictureSize> JpegFrameSize(const std::vector<uint8_t>& b) {
  if (!LooksLikeJpeg(b)) return std::nullopt;
  size_t p = 2;
  for (;;) {
    while (p + 1 < b.size() && b[p] == 0xFF && b[p + 1] == 0xFF) ++p;  // fill bytes
    if (p + 2 > b.size() || b[p] != 0xFF) return std::nullopt;
    const uint8_t marker = b[p + 1];
    p += 2;
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a segment
    if (p + 2 > b.size()) return std::nullopt;
    const size_t length = static_cast<size_t>(Be16(b, p));
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC): precision, then
    // height and width.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // From p on stand the length (2 bytes), precision (1), height (2) and width (2), seven in
      // all. The bytes 00 11 08 02 40 02 D0 give height 0x0240 = 576 and width 0x02D0 = 720.
      if (length < 7 || p + 7 > b.size()) return std::nullopt;
      return PictureSize{Be16(b, p + 5), Be16(b, p + 3)};
    }
    if (length < 2) return std::nullopt;
    // May jump past the end of the bytes; the check at the top of the loop then returns nothing.
    p += length;
  }
}

std::optional<PictureSize> BmpSize(const std::vector<uint8_t>& b) {
  constexpr size_t kFileHeader = 14;
  if (!LooksLikeBmp(b) || b.size() < kFileHeader + 4) return std::nullopt;
  const uint32_t info_size = Le32(b, kFileHeader);
  // The 12-byte header holds width and height as 16-bit numbers, the longer ones as 32-bit
  // numbers, so its size must be known before they are read.
  if (info_size == 12) {
    if (b.size() < kFileHeader + 12) return std::nullopt;
    return PictureSize{Le16(b, kFileHeader + 4), Le16(b, kFileHeader + 6)};
  }
  // Width and height end at byte 26, so that much is enough here even if the rest of the header is
  // cut off.
  if (info_size < 40 || b.size() < kFileHeader + 12) return std::nullopt;
  const auto width = static_cast<int32_t>(Le32(b, kFileHeader + 4));
  // The cast brings back the sign of a top-down picture: 0xFFFFFDC0 becomes -576, returned as 576.
  // A zero is passed on as it is, for the caller to judge.
  const auto height = static_cast<int32_t>(Le32(b, kFileHeader + 8));
  // Magnitudes beyond int's range cannot be told; they are larger than any
  // limit, which is all that matters of them.
  const auto magnitude = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : std::abs(v); };
  return PictureSize{magnitude(width), magnitude(height)};
}

}  // namespace tools
