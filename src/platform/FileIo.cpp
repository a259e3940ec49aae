#include "platform/FileIo.h"

#include <cerrno>
#include <fcntl.h>

#include <algorithm>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ContentHash.h"
#include "platform/IoError.h"

namespace mirvane {

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void WriteAll(int fd, const uint8_t* data, size_t size, const std::string& path) {
  size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw SystemIoError(path, static_cast<int64_t>(done), "cannot write", errno);
    }
    done += static_cast<size_t>(put);
  }
}

UniqueFd OpenRegularFile(const std::string& path, struct stat& st) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) throw SystemIoError(path, std::nullopt, "cannot open", errno);
  if (::fstat(fd.get(), &st) != 0) throw SystemIoError(path, std::nullopt, "cannot stat", errno);
  if (S_ISDIR(st.st_mode)) throw IoError(path, std::nullopt, "is a directory, not a file");
  if (!S_ISREG(st.st_mode)) throw IoError(path, std::nullopt, "is not a regular file (a device, a FIFO or a socket)");
  return fd;
}

// A large buffer is asked for in huge pages before it is first touched: one
// page fault per 4 KiB of a firmware file costs more than reading it (many
// times more in a virtual machine). The advice is only a hint; without it
// the buffer is the same.
std::vector<uint8_t> FileBuffer(size_t n) {
  constexpr uintptr_t kHugePage = uintptr_t{1} << 21;
  std::vector<uint8_t> bytes;
  bytes.reserve(n);
  const uintptr_t at = reinterpret_cast<uintptr_t>(bytes.data());
  const uintptr_t begin = (at + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (at + n) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  bytes.resize(n);
  return bytes;
}

uint64_t HashWholeFile(const std::string& path) {
  struct stat st {};
  UniqueFd fd = OpenRegularFile(path, st);
  std::vector<uint8_t> buffer(size_t{1} << 20);
  ContentHasher hasher;
  int64_t done = 0;
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw SystemIoError(path, done, "cannot read", errno);
    }
    if (got == 0) break;
    hasher.Update({buffer.data(), static_cast<size_t>(got)});
    done += got;
  }
  return hasher.Finish();
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, ContentHasher* hasher) {
  struct stat st {};
  UniqueFd fd = OpenRegularFile(path, st);
  // Read straight into the buffer that is returned: one copy of the bytes,
  // not two. A file that grew meanwhile is read on to its new end.
  std::vector<uint8_t> bytes = FileBuffer(static_cast<size_t>(st.st_size));
  size_t done = 0;
  uint8_t more[1 << 12];  // past the size fstat gave: the end of the file, or what was added since
  // With a hasher, read in pieces that stay in the cache until hashed.
  const size_t piece = hasher ? size_t{1} << 20 : bytes.size();
  for (;;) {
    const bool in_buffer = done < bytes.size();
    const ssize_t got = in_buffer ? ::read(fd.get(), bytes.data() + done, std::min(piece, bytes.size() - done))
                                  : ::read(fd.get(), more, sizeof more);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw SystemIoError(path, static_cast<int64_t>(done), "cannot read", errno);
    }
    if (got == 0) break;
    if (!in_buffer) bytes.insert(bytes.end(), more, more + got);
    if (hasher) hasher->Update({bytes.data() + done, static_cast<size_t>(got)});
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // 0666 less the umask, as any program creates a file the user asked for; work
  // files live in the private 0700 work directory.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw SystemIoError(path, std::nullopt, "cannot create", errno);
  WriteAll(fd.get(), bytes.data(), bytes.size(), path);
  if (::close(fd.Release()) != 0)
    throw SystemIoError(path, static_cast<int64_t>(bytes.size()), "cannot close", errno);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

namespace {

FileStatus FromStat(const struct stat& st) {
  FileStatus status;
  status.identity.device = static_cast<uint64_t>(st.st_dev);
  status.identity.inode = static_cast<uint64_t>(st.st_ino);
  status.identity.size = static_cast<int64_t>(st.st_size);
  status.identity.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  status.regular = S_ISREG(st.st_mode);
  status.directory = S_ISDIR(st.st_mode);
  status.symlink = S_ISLNK(st.st_mode);
  status.links = static_cast<uint64_t>(st.st_nlink);
  status.owner = static_cast<uint32_t>(st.st_uid);
  status.group = static_cast<uint32_t>(st.st_gid);
  status.mode = static_cast<uint32_t>(st.st_mode & 07777);
  return status;
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FromStat(st);
}

std::optional<FileStatus> LinkStatusOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FromStat(st);
}

std::optional<int64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_size);
}

void RemoveIfExists(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace mirvane
