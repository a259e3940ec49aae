// pvw32con: the image converter of the JPEG conversion. The first run turns
// the user's picture into a BMP with the chosen colours and orientation, the
// second turns that BMP into a JPEG of exactly the picture's size. What
// needs ImageMagick (colour reduction, greyscale, CMYK photos) is done by
// pvw32con-magick beside it, which this program becomes by exec: the same
// process, the same arguments, so that the caller waits on it and stops it
// as before. This program links no ImageMagick: loading it took about as
// long as the common first pass itself.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/HugePageHeap.h"
#include "pvw32con/Conversion.h"
#include "pvw32con/ConvertRequest.h"
#include "pvw32con/OutputFile.h"

namespace {

// The BMP of a 720x576 conversion and the second pass's pictures around it,
// with room to spare; a larger picture takes ordinary pages beyond this.
constexpr std::size_t kHeapReserve = std::size_t{24} << 20;

// Ended by a signal (a cancel, a time limit, Ctrl-C): a half-written output
// goes, then the signal ends the program as it would have, so that the
// caller sees how it ended.
void RemoveOutputAndEnd(int signal_number) {
  if (const char* output = tools::OutputBeingWritten()) ::unlink(output);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// pvw32con-magick in this program's own folder (the tools folder), never
// one found elsewhere.
std::string ImageLibraryConverter() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  const std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + "pvw32con-magick";
}

}  // namespace

int main(int argc, char** argv) {
  tools::ReserveHugePageHeap(kHeapReserve);
  int exit_status = 0;
  const std::optional<tools::ConvertRequest> read = tools::ReadCommandLine(argc, argv, exit_status);
  if (!read) return exit_status;
  const tools::ConvertRequest& request = *read;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) std::signal(signal_number, RemoveOutputAndEnd);
  try {
    if (tools::ConvertWithoutImageLibrary(request)) return 0;
  } catch (const std::exception& e) {
    std::cerr << "pvw32con: " << e.what() << '\n';
    return 1;
  }
  const std::string converter = ImageLibraryConverter();
  // Nothing is being written: the signals may take their default course
  // until the other program has set its own handlers.
  ::execv(converter.c_str(), argv);
  std::cerr << "pvw32con: " << (converter.empty() ? "pvw32con-magick" : converter)
            << ": cannot start the converter that uses ImageMagick: " << std::strerror(errno) << '\n';
  return 1;
}
