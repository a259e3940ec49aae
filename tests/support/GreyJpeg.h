#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirvane::test {

// A baseline grey JPEG of width x height whose every block is flat mid-grey:
// with Huffman tables of one 1-bit code each, a block takes two bits, so even
// 16384 x 16384 fits in 1 MiB. Decoders read it as a whole picture.
std::vector<uint8_t> GreyJpeg(int width, int height);

// The file's sha256 as sha256sum prints it (64 hex digits), or a text
// saying why it could not be read.
std::string Sha256(const std::string& path);

}  // namespace mirvane::test
