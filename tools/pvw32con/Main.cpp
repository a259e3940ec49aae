// pvw32con: the image converter of the JPEG conversion. The first run turns
// the user's picture into a BMP with the chosen colours and orientation, the
// second turns that BMP into a JPEG of exactly the picture's size.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "common/HugePageHeap.h"
#include "pvw32con/ConvertImage.h"
#include "pvw32con/ConvertRequest.h"
#include "pvw32con/ImageLibrary.h"
#include "pvw32con/OutputFile.h"

namespace {

// ImageMagick's picture copies (8 bytes a pixel) of a 720x576 conversion, read,
// edited and written, with room to spare; a larger source picture takes
// ordinary pages beyond this.
constexpr std::size_t kHeapReserve = std::size_t{24} << 20;

// Ended by a signal (a cancel, a time limit, Ctrl-C): the library's
// temporary files and a half-written output go, then the signal ends the
// program as it would have, so that the caller sees how it ended.
void RemoveFilesAndEnd(int signal_number) {
  tools::RemoveImageLibraryFiles();
  if (const char* output = tools::OutputBeingWritten()) ::unlink(output);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

int main(int argc, char** argv) {
  tools::ReserveHugePageHeap(kHeapReserve);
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
  // Caught before the image library's folder exists (it is made beside the
  // output, in the command's work folder when Mirvane runs it, so that
  // whatever the library leaves there on a hard kill goes with that folder),
  // so that no signal leaves it behind.
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) std::signal(signal_number, RemoveFilesAndEnd);
  int status = 0;
  try {
    // ImageMagick starts only for a run that uses it: the common first pass
    // does without it and its start-up.
    tools::ConvertImage(request, [&] { tools::StartImageLibrary(argv[0], request.output); });
  } catch (const std::exception& e) {
    std::cerr << "pvw32con: " << e.what() << '\n';
    status = 1;
  }
  tools::RemoveImageLibraryFiles();
  return status;
}
