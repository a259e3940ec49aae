#include "platform/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  // Opened without waiting: a FIFO would otherwise block the open until a
  // writer comes. Only a regular file is read at all; a device such as
  // /dev/zero never ends and a FIFO may never deliver.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) throw SystemIoError(path, std::nullopt, "cannot open", errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw SystemIoError(path, std::nullopt, "cannot stat", errno);
  if (S_ISDIR(st.st_mode)) throw IoError(path, std::nullopt, "is a directory, not a file");
  if (!S_ISREG(st.st_mode)) throw IoError(path, std::nullopt, "is not a regular file (a device, a FIFO or a socket)");
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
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

std::optional<FileStatus> StatusOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileStatus status;
  status.identity.device = static_cast<uint64_t>(st.st_dev);
  status.identity.inode = static_cast<uint64_t>(st.st_ino);
  status.identity.size = static_cast<int64_t>(st.st_size);
  status.identity.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  status.regular = S_ISREG(st.st_mode);
  status.directory = S_ISDIR(st.st_mode);
  status.links = static_cast<uint64_t>(st.st_nlink);
  return status;
}

std::optional<int64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_size);
}

void RemoveIfExists(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace mirvane
