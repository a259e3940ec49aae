// mpeg2decode: decodes the first picture of an MPEG-2 video stream into a TGA
// file, for the preview and the TGA export.
//
//   mpeg2decode -b IN -f -r -o2 BASE     writes BASE.tga
//
// A stream that cannot be decoded leaves no BASE.tga and ends with status 1.
#include <fstream>
#include <iostream>
#include <iterator>

#include "common/AtomicFile.h"
#include "common/CommandLine.h"
#include "mpeg2decode/Mpeg2FirstPicture.h"
#include "mpeg2decode/Tga.h"

int main(int argc, char** argv) {
  CLI::App app{"Decodes the first picture of an MPEG-2 stream into BASE.tga", "mpeg2decode"};
  std::string input, base;
  int output_format = 2;
  bool frame_store = false, reuse = false;
  app.add_option("-b", input, "MPEG-2 video stream")->required();
  app.add_flag("-f", frame_store, "store interlaced video in frame format (the only one)");
  app.add_flag("-r", reuse, "use double-precision reference IDCT (accepted, no effect)");
  app.add_option("-o", output_format, "output format: 2 = TGA")->required()->check(CLI::IsMember({2}));
  app.add_option("base", base, "output file name without .tga")->required();
  if (const int status = tools::ParseOrUsage(app, argc, argv); status >= 0) return status;

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << "mpeg2decode: " << input << ": cannot open\n";
    return 1;
  }
  const std::vector<uint8_t> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto picture = tools::DecodeFirstPicture(stream);
  if (!picture) {
    std::cerr << "mpeg2decode: " << input << ": no MPEG-2 picture could be decoded (" << stream.size() << " bytes)\n";
    return 1;
  }
  try {
    tools::WriteFileAtomically(base + ".tga", tools::EncodeTga(picture->View()));
  } catch (const std::exception& e) {
    std::cerr << "mpeg2decode: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
