// Writes the fuzzer's seed corpus: small firmware images composed the way the
// tests compose them, one per structure the analysis recognises.
//   make_fuzz_corpus DIR

#include <fstream>
#include <iostream>
#include <string>

#include "support/FirmwareComposer.h"
#include "support/SyntheticStreams.h"

using namespace mirvane::test;

namespace {

void Write(const std::string& dir, const std::string& name, const Bytes& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Gap(size_t size) {
  Bytes gap(size, 0x47);
  std::fill_n(gap.begin(), std::min<size_t>(8, size), 0x00);
  return gap;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_fuzz_corpus DIR\n";
    return 2;
  }
  const std::string dir = argv[1];

  FirmwareComposer flash(0x4000, 0x11);
  flash.FlashSignature().StartupCode(300, 0x2000, 0x400).RegionMarker(0x200).Erased(0x3000, 0x1000);
  auto picture = flash.PlaceMpeg2(0x800, SyntheticMpeg2(720, 576, 0x23, 3000), {.zero_fill = 2, .b9_pairs = 8});
  flash.Pointers(0x2000, SectorPointers(static_cast<uint32_t>(picture.first_byte), 2, 0x4000));
  flash.ReferenceRecord(0x2100, 2, FlashPointer(0x2000, static_cast<uint32_t>(picture.first_byte) / 256, 0x4000));
  Write(dir, "flash-mpeg2.bin", flash.bytes());
  Write(dir, "flash-mpeg2-swapped.bin", Swapped(flash.bytes()));

  FirmwareComposer fragmented(0x3000, 0x11);
  fragmented.PlaceMpeg2(0x400, SyntheticMpeg2(352, 288, 0x24, 4000), {.gap = Gap(32), .block_size = 2016, .zero_fill = 2, .b9_pairs = 4});
  Write(dir, "fragmented.bin", fragmented.bytes());

  FirmwareComposer mpeg4(0x2000, 0x11);
  auto chunk = mpeg4.PlaceMpeg4Chunk(0x100, SyntheticMpeg4({.width = 720, .height = 480, .fixed_vop_rate = true}, 300), false);
  mpeg4.SizeRecord(chunk.stream_end + 4, static_cast<uint32_t>(chunk.stream_end - chunk.stream_start));
  mpeg4.PutU32(chunk.stream_end + 12, PlainPointer(0x100, 0));
  mpeg4.PlaceMpeg4Chunk(0x1000, SyntheticMpeg4({.layer_identifier = true, .verid = 2, .shape = 3}, 200), true);
  Write(dir, "mpeg4.bin", mpeg4.bytes());

  Bytes tiny = {0xFA, 0xA1, 0, 0, 0, 0, 'N', 'U', 'L', 'L', ' ', 'C', 'H', 'E', 0, 0, 1, 0xB3};
  Write(dir, "tiny.bin", tiny);
  return 0;
}
