#pragma once

#include <string>

#include "support/FirmwareComposer.h"
#include "support/TempDir.h"

namespace mirvane::test {

// Puts stand-in "mpeg2decode" and "mpeg4decode" scripts into the tools
// directory. The one started writes its own name to "program.txt" and its
// arguments, one a line, to "args.txt" beside itself, copies the file after
// -b to "input.stream" there, and, when "picture.tga" lies there, copies it
// to the base name after -o2 with ".tga" appended.
void WriteFakeDecoder(const TempDir& tools);

// An uncompressed true-colour TGA file (grey when depth is 8). `pixels` are
// in the file's order: B, G, R (and A) per pixel; rows bottom-up unless
// top_down.
Bytes TgaFile(int width, int height, int depth, bool top_down, const Bytes& pixels);

// The first picture of a video file as ffmpeg decodes it: BGR, 3 bytes a
// pixel, top row first.
Bytes FfmpegBgr(const std::string& path);

// Peak signal-to-noise ratio of two pictures of the same size, in dB.
double Psnr(const Bytes& a, const Bytes& b);

// True when the real mpeg2decode of the build directory is there.
bool HaveMpeg2Decode();

}  // namespace mirvane::test
