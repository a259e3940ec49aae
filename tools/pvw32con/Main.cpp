// pvw32con: the image converter of the JPEG conversion. The first run turns
// the user's picture into a BMP with the chosen colours and orientation, the
// second turns that BMP into a JPEG of exactly the picture's size.
#include <Magick++.h>
#include <magick/resource_.h>
#include <unistd.h>

#include <csignal>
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

// Ended by a signal (a cancel, a time limit, Ctrl-C): the library's
// temporary files and a half-written output go, then the signal ends the
// program as it would have, so that the caller sees how it ended.
void RemoveFilesAndEnd(int signal_number) {
  MagickCore::AsynchronousResourceComponentTerminus();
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
  tools::LimitResources(FolderOf(request.output));
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) std::signal(signal_number, RemoveFilesAndEnd);
  try {
    tools::ConvertImage(request);
  } catch (const std::exception& e) {
    std::cerr << "pvw32con: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
