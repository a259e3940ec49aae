// pvw32con-magick: pvw32con's conversions on ImageMagick (colour reduction,
// greyscale, the JPEGs libjpeg-turbo does not turn into RGB), with
// pvw32con's command line. pvw32con starts it by exec for those requests.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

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
  int exit_status = 0;
  const std::optional<tools::ConvertRequest> read = tools::ReadCommandLine(argc, argv, exit_status);
  if (!read) return exit_status;
  const tools::ConvertRequest& request = *read;
  // Caught before the image library's folder exists (it is made beside the
  // output, in the command's work folder when Mirvane runs the converter, so
  // that whatever the library leaves there on a hard kill goes with that
  // folder), so that no signal leaves it behind.
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) std::signal(signal_number, RemoveFilesAndEnd);
  int status = 0;
  try {
    tools::StartImageLibrary(argv[0], request.output);
    tools::ConvertWithImageLibrary(request);
  } catch (const std::exception& e) {
    std::cerr << "pvw32con: " << e.what() << '\n';
    status = 1;
  }
  tools::RemoveImageLibraryFiles();
  return status;
}
