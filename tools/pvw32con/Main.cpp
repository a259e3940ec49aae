// pvw32con: the image converter of the JPEG conversion. The first run turns
// the user's picture into a BMP with the chosen colours and orientation, the
// second turns that BMP into a JPEG of exactly the picture's size.
#include <Magick++.h>

#include <iostream>

#include "common/HugePageHeap.h"
#include "pvw32con/ConvertImage.h"
#include "pvw32con/ConvertRequest.h"

namespace {

// ImageMagick's picture copies (8 bytes a pixel) of a 720x576 conversion, read,
// edited and written, with room to spare; a larger source picture takes
// ordinary pages beyond this.
constexpr std::size_t kHeapReserve = std::size_t{24} << 20;

}  // namespace

int main(int argc, char** argv) {
  tools::ReserveHugePageHeap(kHeapReserve);
  Magick::InitializeMagick(argv[0]);
  // One thread, whatever ImageMagick would choose: the conversion shares a few
  // cores with its other programs and the user's, where a second worker waits
  // for a core more than it saves on a picture this small. The result is the
  // same.
  Magick::ResourceLimits::thread(1);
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
  try {
    tools::ConvertImage(request);
  } catch (const std::exception& e) {
    std::cerr << "pvw32con: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
