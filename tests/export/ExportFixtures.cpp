/*
 * Gives the export tests their fake decoders, handmade TGA files and an independent ffmpeg decode,
 * with Psnr to compare two pictures byte by byte.
 */
#include "export/ExportFixtures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/ProcessRunner.h"

namespace mirvane::test {

void WriteFakeDecoder(const TempDir& tools) {
  for (const char* name : {"mpeg2decode", "mpeg4decode"}) {
    const std::string path = tools.File(name);
    // The script depends on argument positions: the input after -b must be the second argument and
    // the base name after -o2 the sixth. The temporary stream closes at the end of this statement,
    // so the script is complete before it is made executable.
    std::ofstream(path) << "#!/bin/sh\n"
                           "here=$(dirname \"$0\")\n"
                           "basename \"$0\" > \"$here/program.txt\"\n"
                           "printf '%s\\n' \"$@\" > \"$here/args.txt\"\n"
                           "cp \"$2\" \"$here/input.stream\"\n"
                           "if [ -f \"$here/picture.tga\" ]; then cp \"$here/picture.tga\" \"$6.tga\"; fi\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
}

Bytes TgaFile(int width, int height, int depth, bool top_down, const Bytes& pixels) {
  Bytes tga(18 + pixels.size(), 0);
  tga[2] = depth == 8 ? 3 : 2;  // uncompressed grey or true-colour
  tga[12] = static_cast<uint8_t>(width);
  tga[13] = static_cast<uint8_t>(width >> 8);
  tga[14] = static_cast<uint8_t>(height);
  tga[15] = static_cast<uint8_t>(height >> 8);
  tga[16] = static_cast<uint8_t>(depth);
  tga[17] = static_cast<uint8_t>((top_down ? 0x20 : 0) | (depth == 32 ? 8 : 0));
  std::copy(pixels.begin(), pixels.end(), tga.begin() + 18);
  return tga;
}

Bytes FfmpegBgr(const std::string& path) {
  TempDir tools;
  // ProcessRunner is given this directory to start programs from, so the system's ffmpeg is linked
  // into it.
  std::filesystem::create_symlink("/usr/bin/ffmpeg", tools.File("ffmpeg"));
  ProcessRunner runner(tools.path());
  NullListener quiet;
  runner.Run({{"ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                         "bgr24", "-"}}},
             {.stdout_file = tools.File("frame.bgr")}, quiet);
  return tools.Read("frame.bgr");
}

double Psnr(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size() || a.empty()) throw std::invalid_argument("pictures of different sizes");
  double squared = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    const double d = static_cast<double>(a[k]) - static_cast<double>(b[k]);
    squared += d * d;
  }
  const double mse = squared / static_cast<double>(a.size());
  // Equal pictures would divide by zero and give infinity instead, which passes any minimum. If
  // each byte is off by 1, the error is 1 and the result about 48.1 dB.
  return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

bool HaveMpeg2Decode() { return std::filesystem::exists(std::string(MIRVANE_BUILD_DIR) + "/mpeg2decode"); }

}  // namespace mirvane::test
