// jpeg2yuv: decodes a JPEG into one YUV4MPEG2 frame on standard output, for
// the MPEG encoders.
//
//   jpeg2yuv -I p -L 0 -n 1 -v 0 -f RATE -j FILE
//
// The picture is decoded with the accurate inverse DCT and brought to video
// levels with correct rounding and MPEG-2's chroma siting (libjpeg-turbo
// and libswscale), where mjpegtools' program left it darker and softer.
#include <iostream>
#include <stdexcept>

#include "common/CommandLine.h"
#include "jpeg2yuv/JpegFrame.h"

int main(int argc, char** argv) {
  CLI::App app{"Decodes a JPEG into one YUV4MPEG2 frame on standard output", "jpeg2yuv"};
  std::string interlace = "p", rate = "25", input;
  int interleave = 0, frames = 1, verbosity = 1;
  app.add_option("-I", interlace, "interlacing: p progressive (the only one)")->check(CLI::IsMember({"p"}));
  app.add_option("-L", interleave, "field interleaving: 0 (the only one)")->check(CLI::IsMember({0}));
  app.add_option("-n", frames, "frames: 1")->check(CLI::IsMember({1}));
  app.add_option("-v", verbosity, "verbosity")->check(CLI::Range(0, 2));
  app.add_option("-f", rate, "frame rate: 25 or 29.97")->check(CLI::IsMember({"25", "29.97"}));
  app.add_option("-j", input, "the JPEG file")->required();
  const int status = tools::ParseOrUsage(app, argc, argv);
  if (status >= 0) return status;
  try {
    const tools::VideoFrame frame = tools::ReadJpegAsVideo(input);
    const bool ntsc = rate == "29.97";
    const std::string stream = tools::Y4mStream(frame, ntsc ? 30000 : 25, ntsc ? 1001 : 1);
    std::cout.write(stream.data(), static_cast<std::streamsize>(stream.size()));
    std::cout.flush();
    if (!std::cout) throw std::runtime_error("cannot write the frame to standard output");
  } catch (const std::exception& e) {
    std::cerr << "jpeg2yuv: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
