// pvw32con: the image converter of the JPEG conversion. The first run turns
// the user's picture into a BMP with the chosen colours and orientation, the
// second turns that BMP into a JPEG of exactly the picture's size.
#include <Magick++.h>
#include <dirent.h>
#include <fcntl.h>
#include <magick/resource_.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/HugePageHeap.h"
#include "pvw32con/ConvertImage.h"
#include "pvw32con/ConvertRequest.h"
#include "pvw32con/ConverterLimits.h"

namespace {

// ImageMagick's picture copies (8 bytes a pixel) of a 720x576 conversion, read,
// edited and written, with room to spare; a larger source picture takes
// ordinary pages beyond this.
constexpr std::size_t kHeapReserve = std::size_t{24} << 20;

// The folder of `path`: where the run's temporary files go.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The run's own folder for the library's temporary files, made fresh inside
// the work folder. A signal can land after the library has created a file but
// before it has listed it for removal; emptying the whole folder catches that
// file too.
char g_cache_folder[PATH_MAX] = {};

// Removes every file in the cache folder and the folder itself. Only
// async-signal-safe calls: it also runs in the signal handler.
void RemoveCacheFolder() {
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

// Ended by a signal (a cancel, a time limit, Ctrl-C): the library's
// temporary files and a half-written output go, then the signal ends the
// program as it would have, so that the caller sees how it ended.
void RemoveFilesAndEnd(int signal_number) {
  MagickCore::AsynchronousResourceComponentTerminus();
  RemoveCacheFolder();
  if (const char* output = tools::OutputBeingWritten()) ::unlink(output);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

int main(int argc, char** argv) {
  tools::ReserveHugePageHeap(kHeapReserve);
  Magick::InitializeMagick(argv[0]);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << tools::ConvertUsage();
    return 0;
  }
  tools::ConvertRequest request;
  try {
    request = tools::ParseConvertRequest(args);
  } catch (const tools::UsageError& e) {
    std::cerr << "pvw32con: " << e.what() << '\n' << tools::ConvertUsage();
    return 2;
  }
  // The output's folder is the command's work folder when Mirvane runs it:
  // whatever the library leaves there on a hard kill goes with that folder.
  // Caught before the folder exists, so that no signal leaves it behind.
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) std::signal(signal_number, RemoveFilesAndEnd);
  const std::string cache_template = FolderOf(request.output) + "/pvw32con-XXXXXX";
  if (cache_template.size() >= sizeof g_cache_folder) {
    std::cerr << "pvw32con: " << request.output << ": the output's folder name is too long\n";
    return 1;
  }
  std::memcpy(g_cache_folder, cache_template.c_str(), cache_template.size() + 1);
  if (::mkdtemp(g_cache_folder) == nullptr) {
    std::cerr << "pvw32con: " << FolderOf(request.output)
              << ": cannot make a folder for the converter's temporary files: " << std::strerror(errno) << '\n';
    return 1;
  }
  tools::LimitResources(g_cache_folder);
  int status = 0;
  try {
    tools::ConvertImage(request);
  } catch (const std::exception& e) {
    std::cerr << "pvw32con: " << e.what() << '\n';
    status = 1;
  }
  RemoveCacheFolder();
  return status;
}
