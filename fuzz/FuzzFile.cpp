/*
 * Turns bytes in memory into a file on disk: the constructor fixes one path, which Write truncates
 * and refills for each input, aborting on failure so that no reader gets a partial one.
 */
#include "FuzzFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace mirvane::fuzz {

FuzzFile::FuzzFile(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirvane-fuzz-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) std::abort();  // no place for inputs: nothing can run
  dir_ = buffer.data();
  path_ = dir_ + "/" + name;
}

FuzzFile::~FuzzFile() {
  // Whatever the reader under test left beside the input goes too.
  if (DIR* d = ::opendir(dir_.c_str())) {
    // rmdir below succeeds only on an empty directory.
    while (const dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ::unlink(Beside(e->d_name).c_str());
    }
    ::closedir(d);
  }
  ::rmdir(dir_.c_str());
}

const std::string& FuzzFile::Write(const uint8_t* data, size_t size) {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  // write may take fewer bytes than asked, so the loop goes on with the rest; size 0 leaves an
  // empty file.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<size_t>(n);
  }
  ::close(fd);
  return path_;
}

}  // namespace mirvane::fuzz
