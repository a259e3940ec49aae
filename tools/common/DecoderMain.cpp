/*
 * Runs a decoder program from arguments to file: parse, load the input into memory, call the
 * decoder passed in, encode the result as TGA and write it. Each stage returns early on failure,
 * so the output is touched only once a picture exists.
 */
#include "common/DecoderMain.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "common/AtomicFile.h"
#include "common/CommandLine.h"

namespace tools {

int DecoderMain(int argc, char** argv, const char* name, const char* kind, FirstPictureDecoder decode) {
  CLI::App app{std::string("Decodes the first picture of an ") + kind + " stream into BASE.tga", name};
  std::string input, base;
  int output_format = 2;
  bool frame_store = false, reuse = false;
  app.add_option("-b", input, std::string(kind) + " video stream")->required();
  app.add_flag("-f", frame_store, "store interlaced video in frame format (the only one)");
  app.add_flag("-r", reuse, "use double-precision reference IDCT (accepted, no effect)");
  app.add_option("-o", output_format, "output format: 2 = TGA")->required()->check(CLI::IsMember({2}));
  app.add_option("base", base, "output file name without .tga")->required();
  // Help gives 0 and wrong usage 2, both final; only -1 passes on to the decoding.
  if (const int status = ParseOrUsage(app, argc, argv); status >= 0) return status;

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << name << ": " << input << ": cannot open\n";
    return 1;
  }
  const std::vector<uint8_t> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    std::cerr << name << ": " << input << ": cannot read\n";
    return 1;
  }
  // An empty file arrives as an empty vector, so the decoder has to cope with zero bytes.
  const auto picture = decode(stream);
  if (!picture) {
    std::cerr << name << ": " << input << ": no " << kind << " picture could be decoded (" << stream.size()
              << " bytes)\n";
    return 1;
  }
  try {
    // EncodeTga runs before the file is created, so a size it rejects leaves no temporary. View
    // only points into picture, which outlives the call.
    WriteFileAtomically(base + ".tga", EncodeTga(picture->View()));
  } catch (const std::exception& e) {
    std::cerr << name << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tools
