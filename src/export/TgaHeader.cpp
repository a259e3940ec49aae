/*
 * Judges from a TGA file's first bytes whether its picture can be decoded, without decoding
 * anything. It goes from the file's length to the allowed kinds and depths, then to the pixel
 * count, and last compares the smallest possible file with the real one. The first check that
 * fails ends it with an empty result.
 */
#include "export/TgaHeader.h"

#include <initializer_list>

namespace mirvane {
namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint64_t kPixelsPerPacket = 128;  // a run-length packet covers 1..128 pixels

int Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

bool OneOf(int value, std::initializer_list<int> allowed) {
  for (int a : allowed)
    if (value == a) return true;
  return false;
}

}  // namespace

std::optional<TgaHeader> CheckTgaHeader(const std::vector<uint8_t>& file) {
  // The fields below are read without further bounds checks, up to file[16], so this has to come
  // first.
  if (file.size() < kHeaderSize) return std::nullopt;
  const int id_length = file[0];
  const int map_type = file[1];
  const int image_type = file[2];
  const int map_length = Le16(file, 5);
  const int map_entry_bits = file[7];
  const int width = Le16(file, 12);
  const int height = Le16(file, 14);
  const int pixel_bits = file[16];

  const bool mapped = map_type == 1;
  if (map_type != 0 && !mapped) return std::nullopt;
  if (mapped) {
    if (!OneOf(image_type, {1, 9}) || !OneOf(map_entry_bits, {8, 15, 16, 24, 32}) || !OneOf(pixel_bits, {8, 16}))
      return std::nullopt;
  } else if (!OneOf(image_type, {2, 3, 10, 11}) || !OneOf(pixel_bits, {8, 15, 16, 24, 32})) {
    return std::nullopt;
  }
  if (width == 0 || height == 0) return std::nullopt;

  // Rounded up to whole bytes: 15 bits take (15 + 7) / 8 = 2.
  const uint64_t pixel_bytes = (static_cast<uint64_t>(pixel_bits) + 7) / 8;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // A run-length file of a few packets can declare any size: what the reader
  // allocates is bounded by the pixel count, not by the file.
  if (pixels > kMaxTgaPixels) return std::nullopt;
  // Of the types let through above, 9, 10 and 11 are the run-length ones.
  const bool run_length = image_type >= 9;
  // 300 run-length pixels of 24 bits need at least 3 packets of 4 bytes, 12 in all, against 900
  // bytes plain.
  const uint64_t pixel_data = run_length ? (pixels + kPixelsPerPacket - 1) / kPixelsPerPacket * (1 + pixel_bytes)
                                         : pixels * pixel_bytes;
  const uint64_t map_bytes = mapped ? static_cast<uint64_t>(map_length) * ((map_entry_bits + 7) / 8) : 0;
  TgaHeader header{width, height, kHeaderSize + static_cast<uint64_t>(id_length) + map_bytes + pixel_data};
  if (file.size() < header.least_file_size) return std::nullopt;
  return header;
}

}  // namespace mirvane
