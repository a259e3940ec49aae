#include "platform/WorkDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/IoError.h"
#include "platform/Paths.h"

namespace mirvane {
namespace {

constexpr const char* kPrefix = "mirvane-";
constexpr size_t kRandomPart = 6;  // the XXXXXX mkdtemp fills

}  // namespace

std::string TempBase() {
  for (const char* name : {"TMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

int RemoveAbandonedWorkDirs(const std::string& base) {
  std::error_code error;
  std::filesystem::directory_iterator entries(base, error);
  if (error) return 0;
  int removed = 0;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.size() != std::char_traits<char>::length(kPrefix) + kRandomPart || name.rfind(kPrefix, 0) != 0) continue;
    const std::string dir = entry.path().string();
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    const int fd = ::open(JoinPath(dir, work_file::kLock).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // Held while removing: a run cannot take an abandoned directory, but the
    // lock keeps two starting runs from both removing one.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::filesystem::remove_all(dir, error);
      if (!error) ++removed;
    }
    ::close(fd);
  }
  return removed;
}

WorkDir::WorkDir() {
  const std::string base = TempBase();
  RemoveAbandonedWorkDirs(base);
  std::string pattern = JoinPath(base, std::string(kPrefix) + "XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    throw SystemIoError(pattern, std::nullopt, "cannot make the work directory", errno);
  path_ = buffer.data();
  // Locked under another name and then renamed: a lock file that can be seen
  // is always already held, so a starting run never takes this directory for
  // an abandoned one.
  const std::string lock = JoinPath(path_, work_file::kLock);
  const std::string locking = lock + ".new";
  lock_fd_ = ::open(locking.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (lock_fd_ < 0 || ::flock(lock_fd_, LOCK_EX) != 0 || ::rename(locking.c_str(), lock.c_str()) != 0) {
    const int saved = errno;
    if (lock_fd_ >= 0) ::close(lock_fd_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    throw SystemIoError(lock, std::nullopt, "cannot lock the work directory", saved);
  }
}

WorkDir::~WorkDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

}  // namespace mirvane
