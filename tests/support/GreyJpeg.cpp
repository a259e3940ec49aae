/*
 * Builds a decodable picture by writing the JPEG segments in order around an all-zero scan, and
 * hashes files by running the system's sha256sum.
 */
#include "support/GreyJpeg.h"

#include "support/RunProgram.h"

namespace mirvane::test {

std::vector<uint8_t> GreyJpeg(int width, int height) {
  std::vector<uint8_t> j = {0xFF, 0xD8};
  const auto segment = [&j](uint8_t marker, std::vector<uint8_t> body) {
    // The length counts its own two bytes but not the marker: the 65-byte table gives 67, written
    // 00 43.
    const size_t length = body.size() + 2;
    j.insert(j.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    j.insert(j.end(), body.begin(), body.end());
  };
  std::vector<uint8_t> quant = {0x00};
  quant.resize(65, 1);
  segment(0xDB, quant);
  segment(0xC0, {8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height), static_cast<uint8_t>(width >> 8),
                 static_cast<uint8_t>(width), 1, 1, 0x11, 0});
  for (uint8_t table : {0x00, 0x10}) {
    std::vector<uint8_t> huffman = {table, 1};
    huffman.resize(17, 0);
    huffman.push_back(0x00);  // the only symbol: DC difference 0, or end of block
    segment(0xC4, huffman);
  }
  segment(0xDA, {1, 1, 0x00, 0, 63, 0});
  // Partial blocks at the edges count as whole ones: 17 x 8 pixels make 3 blocks, so 6 bits,
  // rounded up to one byte.
  const uint64_t blocks = static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>((height + 7) / 8);
  j.resize(j.size() + static_cast<size_t>((blocks * 2 + 7) / 8), 0x00);
  j.insert(j.end(), {0xFF, 0xD9});
  return j;
}

std::string Sha256(const std::string& path) {
  const ProgramResult r = RunProgram("/usr/bin/sha256sum", {path});
  return r.status == 0 ? r.out.substr(0, 64) : "unreadable: " + r.err;
}

}  // namespace mirvane::test
