#include "platform/DiskFiles.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <signal.h>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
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

// Copies the extended attributes of `from` to the open file `fd`, each one
// where the system allows it: names of namespaces we may not write (trusted,
// security without privilege) and file systems without attributes are passed
// over, as the owner is where it cannot be kept.
void CopyExtendedAttributes(const std::string& from, int fd) {
  const ssize_t list_size = ::listxattr(from.c_str(), nullptr, 0);
  if (list_size <= 0) return;
  std::vector<char> names(static_cast<size_t>(list_size));
  const ssize_t got = ::listxattr(from.c_str(), names.data(), names.size());
  if (got <= 0) return;
  for (size_t at = 0; at < static_cast<size_t>(got);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t value_size = ::getxattr(from.c_str(), name, nullptr, 0);
    if (value_size < 0) continue;
    std::vector<char> value(static_cast<size_t>(value_size));
    const ssize_t value_got = ::getxattr(from.c_str(), name, value.data(), value.size());
    if (value_got < 0) continue;
    ::fsetxattr(fd, name, value.data(), static_cast<size_t>(value_got), 0);
  }
}

class FlockHeld : public FileLock {
 public:
  explicit FlockHeld(UniqueFd fd) : fd_(std::move(fd)) {}
  // Closing the descriptor releases the lock.
 private:
  UniqueFd fd_;
};

}  // namespace

std::vector<uint8_t> DiskFiles::Read(const std::string& path) { return ReadWholeFile(path); }

std::vector<uint8_t> DiskFiles::ReadHashed(const std::string& path, uint64_t& content_hash) {
  ContentHasher hasher;
  std::vector<uint8_t> bytes = ReadWholeFile(path, &hasher);
  content_hash = hasher.Finish();
  return bytes;
}

uint64_t DiskFiles::HashOf(const std::string& path) { return HashWholeFile(path); }

std::unique_ptr<MappedFile> DiskFiles::MapForReading(const std::string& path) { return MappedFile::Open(path); }

std::optional<FileStatus> DiskFiles::Status(const std::string& path) { return StatusOf(path); }

std::optional<FileStatus> DiskFiles::LinkStatus(const std::string& path) { return LinkStatusOf(path); }

std::unique_ptr<FileLock> DiskFiles::Lock(const std::string& path) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(lock_wait_ms_);
  for (;;) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) throw SystemIoError(path, std::nullopt, "cannot open to lock it", errno);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      // A lock on a file that has meanwhile been renamed over guards nothing:
      // the lock must be on the file the name leads to now.
      struct stat held {}, named {};
      if (::fstat(fd.get(), &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino)
        return std::make_unique<FlockHeld>(std::move(fd));
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      throw SystemIoError(path, std::nullopt, "cannot lock", errno);
    }
    if (std::chrono::steady_clock::now() >= give_up)
      throw IoError(path, std::nullopt,
                    "another program is changing this file (it holds its lock); nothing was written, try again "
                    "when it has finished");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::optional<int64_t> DiskFiles::Size(const std::string& path) { return FileSize(path); }

void DiskFiles::Write(const std::string& path, const std::vector<uint8_t>& bytes) { WriteWholeFile(path, bytes); }

void DiskFiles::Remove(const std::string& path) noexcept { RemoveIfExists(path); }

namespace {

// The name of a user or group, looked up with the reentrant `lookup`
// (getpwuid_r, getgrgid_r) into a record of type Entry; where there is none,
// `kind` and the number.
template <typename Entry, typename Id>
std::string NameOf(Id id, int (*lookup)(Id, Entry*, char*, size_t, Entry**), char* Entry::*name,
                   const char* kind) {
  std::vector<char> buffer(4096);
  Entry entry{};
  Entry* found = nullptr;
  if (lookup(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->*name;
  return std::string(kind) + " " + std::to_string(id);
}

std::string UserName(uid_t uid) { return NameOf<passwd>(uid, ::getpwuid_r, &passwd::pw_name, "user"); }
std::string GroupName(gid_t gid) { return NameOf<group>(gid, ::getgrgid_r, &group::gr_name, "group"); }

bool InGroup(gid_t gid) {
  if (gid == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int k = 0; k < got; ++k)
    if (groups[static_cast<size_t>(k)] == gid) return true;
  return false;
}

// A commit renames a new file, made by us, over the file. Its owner can be
// set back only by root; its group only to a group we belong to. Where that
// cannot be done the file would change hands (and with mode 0600 its owner
// could no longer read it), so the replacement is refused before any work.
// This also covers a file of another user in a sticky folder such as /tmp,
// where the rename itself would be refused at the very end.
void CheckOwnerCanBeKept(const std::string& path, const struct stat& st) {
  if (::geteuid() == 0) return;
  const std::string name = BaseName(path);
  if (st.st_uid != ::geteuid()) {
    const std::string owner = UserName(st.st_uid);
    throw IoError(path, std::nullopt,
                  "owned by " + owner + ", not by " + UserName(::geteuid()) + "; nothing was written")
        .WithSummary(name + " belongs to " + owner + "; Mirvane would have to make you its owner: run it as " +
                     owner + ", or copy the file first.");
  }
  if (!InGroup(st.st_gid)) {
    const std::string group = GroupName(st.st_gid);
    throw IoError(path, std::nullopt, "its group is " + group + ", which you are not a member of; nothing was written")
        .WithSummary(name + " belongs to the group " + group +
                     "; Mirvane would have to give it your group: run it as a member of " + group +
                     ", or copy the file first.");
  }
}

}  // namespace

std::string DiskFiles::ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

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
  CheckOwnerCanBeKept(path, st);
  return real;
}

namespace {

// The files a commit makes beside `target` are hidden and name the process
// that made them: ".NAME.mirvane-PID-" and six random characters. A run
// killed half-way leaves them; a later one knows them by that name.
std::string SideFilePrefix(const std::string& target) { return "." + BaseName(target) + ".mirvane-"; }

std::string SideFilePattern(const std::string& target) {
  return DirectoryOf(target) + "/" + SideFilePrefix(target) + std::to_string(::getpid()) + "-XXXXXX";
}

}  // namespace

std::string DiskFiles::WriteTemporary(const std::string& target, const std::vector<uint8_t>& bytes) {
  std::string temp = SideFilePattern(target);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw SystemIoError(target, std::nullopt, "cannot create a temporary file beside it", errno);
  auto fail = [&](const std::string& what, int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return SystemIoError(temp, std::nullopt, what, error);
  };
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // WritablePath has checked that the owner and group can be kept: a file
    // that would change hands is never written.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) throw fail("cannot give it the owner and group of " + target, errno);
    if (::fchmod(fd, st.st_mode & 07777) != 0) throw fail("cannot set the permission bits", errno);
    CopyExtendedAttributes(target, fd);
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
  std::string copy = SideFilePattern(path);
  const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(copy.c_str());
    if (::link(path.c_str(), copy.c_str()) == 0) return copy;
  }
  return WriteTemporary(path, Read(path));
}

namespace {

// A new file at a free name made from `pattern` (its last six characters
// replaced), opened for writing with mode 0666 less the umask, as any file a
// program creates; mkostemp would make it 0600.
int CreateBeside(std::string& pattern) {
  static std::mt19937_64 random{std::random_device{}()};
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t k = pattern.size() - 6; k < pattern.size(); ++k) pattern[k] = kLetters[random() % 62];
    const int fd = ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void DiskFiles::WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string temp = SideFilePattern(path);
  UniqueFd fd(CreateBeside(temp));
  if (fd.get() < 0) throw SystemIoError(path, std::nullopt, "cannot create a temporary file beside it", errno);
  try {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd.get(), st.st_mode & 07777) != 0)
      throw SystemIoError(temp, std::nullopt, "cannot set the permission bits", errno);
    WriteAll(fd.get(), bytes.data(), bytes.size(), temp);
    if (::fsync(fd.get()) != 0) throw SystemIoError(temp, std::nullopt, "cannot flush to the disk", errno);
    if (::close(fd.Release()) != 0) throw SystemIoError(temp, std::nullopt, "cannot close", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
      throw SystemIoError(path, std::nullopt, "cannot replace it with " + temp, errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  SyncDirectory(DirectoryOf(path));
}

void DiskFiles::RemoveLeftovers(const std::string& target) noexcept {
  const std::string dir = DirectoryOf(target);
  const std::string prefix = SideFilePrefix(target);
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // PID, "-", then exactly the six characters mkostemp chose.
    const size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || name.size() != dash + 7) continue;
    const std::string digits = name.substr(prefix.size(), dash - prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid <= 0 || !(::kill(pid, 0) == -1 && errno == ESRCH)) continue;  // its program still runs
    ::unlink((dir + "/" + name).c_str());
  }
  ::closedir(listing);
}

void DiskFiles::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw SystemIoError(to, std::nullopt, "cannot replace it with " + from, errno);
  SyncDirectory(DirectoryOf(to));
}

void DiskFiles::RenameNew(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    if (error == EEXIST) throw IoError(to, std::nullopt, "exists already; it is never replaced");
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
      throw SystemIoError(to, std::nullopt, "cannot create it from " + from, error);
    // A file system without the flag: a second link fails as well when the
    // name exists, and then the first name goes.
    if (::link(from.c_str(), to.c_str()) != 0) {
      if (errno == EEXIST) throw IoError(to, std::nullopt, "exists already; it is never replaced");
      // Nor links (FAT): test, then rename. Only another program creating
      // the same name in between could be overwritten.
      if (FileExists(to)) throw IoError(to, std::nullopt, "exists already; it is never replaced");
      if (::rename(from.c_str(), to.c_str()) != 0)
        throw SystemIoError(to, std::nullopt, "cannot create it from " + from, errno);
    } else {
      ::unlink(from.c_str());
    }
  }
  SyncDirectory(DirectoryOf(to));
}

}  // namespace mirvane
