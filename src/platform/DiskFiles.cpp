#include "platform/DiskFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileIo.h"
#include "platform/IoError.h"
#include "platform/Paths.h"

namespace mirvane {
namespace {

// Flushes a directory so that a rename in it survives a crash. Best effort:
// the rename itself has already happened when this runs.
void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::vector<uint8_t> DiskFiles::Read(const std::string& path) { return ReadWholeFile(path); }

std::optional<int64_t> DiskFiles::Size(const std::string& path) { return FileSize(path); }

void DiskFiles::Write(const std::string& path, const std::vector<uint8_t>& bytes) { WriteWholeFile(path, bytes); }

void DiskFiles::Remove(const std::string& path) noexcept { RemoveIfExists(path); }

std::string DiskFiles::WritablePath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) throw SystemIoError(path, std::nullopt, "cannot open", errno);
  const std::string real = resolved;
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) throw SystemIoError(path, std::nullopt, "cannot open", errno);
  if (!S_ISREG(st.st_mode)) throw IoError(path, std::nullopt, "not a regular file");
  if (::access(real.c_str(), W_OK) != 0) throw SystemIoError(path, std::nullopt, "not writable", errno);
  const std::string dir = DirectoryOf(real);
  if (::access(dir.c_str(), W_OK) != 0)
    throw SystemIoError(path, std::nullopt, "its directory " + dir + " is not writable", errno);
  return real;
}

std::string DiskFiles::WriteTemporary(const std::string& target, const std::vector<uint8_t>& bytes) {
  std::string temp = DirectoryOf(target) + "/." + BaseName(target) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw SystemIoError(target, std::nullopt, "cannot create a temporary file beside it", errno);
  auto fail = [&](const std::string& what, int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return SystemIoError(temp, std::nullopt, what, error);
  };
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // The owner is kept where we may change it (as root, or to a group we
    // belong to); otherwise the new file is ours, as any file we write.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) errno = 0;
    if (::fchmod(fd, st.st_mode & 07777) != 0) throw fail("cannot set the permission bits", errno);
  }
  try {
    WriteAll(fd, bytes.data(), bytes.size(), temp);
  } catch (const IoError&) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (::fsync(fd) != 0) throw fail("cannot flush to the disk", errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw SystemIoError(temp, std::nullopt, "cannot close", error);
  }
  return temp;
}

std::string DiskFiles::KeepCopy(const std::string& path) {
  // A second link costs nothing and keeps the old content as long as nobody
  // writes into the file itself, which a commit never does. The name comes
  // from a placeholder made (and at once removed) for its uniqueness.
  std::string copy = DirectoryOf(path) + "/." + BaseName(path) + ".XXXXXX";
  const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(copy.c_str());
    if (::link(path.c_str(), copy.c_str()) == 0) return copy;
  }
  return WriteTemporary(path, Read(path));
}

void DiskFiles::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw SystemIoError(to, std::nullopt, "cannot replace it with " + from, errno);
  SyncDirectory(DirectoryOf(to));
}

}  // namespace mirvane
