// pvw32con: the image converter of the JPEG conversion. The first run turns
// the user's picture into a BMP with the chosen colours and orientation, the
// second turns that BMP into a JPEG of exactly the picture's size.
#include <Magick++.h>

#include <iostream>

#include "pvw32con/ConvertImage.h"
#include "pvw32con/ConvertRequest.h"

int main(int argc, char** argv) {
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
  try {
    tools::ConvertImage(request);
  } catch (const std::exception& e) {
    std::cerr << "pvw32con: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
