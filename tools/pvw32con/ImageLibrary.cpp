#include "pvw32con/ImageLibrary.h"

#include <Magick++.h>
#include <dirent.h>
#include <fcntl.h>
#include <magick/resource_.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "pvw32con/ConverterLimits.h"

namespace tools {
namespace {

// Set once InitializeMagick has run: only then has the library anything of
// its own to clean up.
std::atomic<bool> g_started{false};

// The run's own folder for the library's temporary files. A signal can land
// after the library has created a file but before it has listed it for
// removal; emptying the whole folder catches that file too.
char g_cache_folder[PATH_MAX] = {};

// The folder of `path`.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void LimitResources(const char* work_folder) {
  // One thread, whatever ImageMagick would choose: the conversion shares a few
  // cores with its other programs and the user's, where a second worker waits
  // for a core more than it saves on a picture this small. The result is the
  // same.
  Magick::ResourceLimits::thread(1);
  Magick::ResourceLimits::memory(kWorkBytes);
  Magick::ResourceLimits::map(kWorkBytes);
  Magick::ResourceLimits::disk(kWorkBytes);
  // The area limit only decides when a picture's cache goes to disk; every
  // picture within kMaxWorkPixels may stay in memory.
  Magick::ResourceLimits::area(2 * kMaxWorkPixels);
  Magick::ResourceLimits::width(kMaxSourceSide);
  Magick::ResourceLimits::height(kMaxSourceSide);
  // Ahead of every environment variable and policy: nothing of the library
  // lands in a shared temporary folder.
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  MagickCore::SetImageRegistry(MagickCore::StringRegistryType, "temporary-path", work_folder, exception);
  MagickCore::DestroyExceptionInfo(exception);
}

}  // namespace

void StartImageLibrary(const char* program, const std::string& output) {
  if (g_started) return;
  const std::string folder = FolderOf(output);
  const std::string cache_template = folder + "/pvw32con-XXXXXX";
  if (cache_template.size() >= sizeof g_cache_folder)
    throw std::runtime_error(output + ": the output's folder name is too long");
  // The signal handler may read the name from here on: before mkdtemp has
  // filled it in, it names no folder.
  std::memcpy(g_cache_folder, cache_template.c_str(), cache_template.size() + 1);
  if (::mkdtemp(g_cache_folder) == nullptr) {
    const int error = errno;
    g_cache_folder[0] = '\0';
    throw std::runtime_error(folder + ": cannot make a folder for the converter's temporary files: " +
                             std::strerror(error));
  }
  Magick::InitializeMagick(program);
  g_started = true;
  LimitResources(g_cache_folder);
}

void RemoveImageLibraryFiles() {
  if (g_started) MagickCore::AsynchronousResourceComponentTerminus();
  if (g_cache_folder[0] == '\0') return;
  // Entries removed while the folder is read may hide others from that read;
  // a few passes find them.
  for (int pass = 0; pass < 8 && ::rmdir(g_cache_folder) != 0; ++pass) {
    const int fd = ::open(g_cache_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char entries[4096];
    for (long got; (got = ::syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0;) {
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(fd, name, 0);
        at += entry->d_reclen;
      }
    }
    ::close(fd);
  }
}

}  // namespace tools
