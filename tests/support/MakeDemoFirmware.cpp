// Composes the demo firmware from the real streams under tests/data:
//   make_demo_firmware OUTPUT
// A 4 MiB flash dump (FA A1, start-up code, region marker) holding a
// fragmented PAL MPEG-2 picture with its sector table and reference record,
// a contiguous NTSC MPEG-2 picture with room behind it, an MPEG-4 picture with
// its size record and far pointer, and 1 MiB of erased flash at the end.

#include <fstream>
#include <iostream>

#include "support/FirmwareComposer.h"

using namespace mirvane::test;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo_firmware OUTPUT\n";
    return 2;
  }
  try {
    constexpr uint32_t kBase = 0x4000;
    FirmwareComposer fw(4u << 20, 0x00);
    for (size_t k = 0; k < fw.size(); ++k) fw.bytes()[k] = static_cast<uint8_t>(0x90 + (k * 7) % 37);  // "code"
    fw.FlashSignature().StartupCode(0x120, 0x1000, 0x2000).RegionMarker(0x10000);
    fw.Erased(fw.size() - (1u << 20), 1u << 20);

    Bytes gap(32, 0x00);
    for (size_t k = 8; k < gap.size(); ++k) gap[k] = static_cast<uint8_t>(0x40 + k);
    auto pal = fw.PlaceMpeg2(0x40020, ReadTestData("pal_720x576.m2v"),
                             {.gap = gap, .block_size = 2016, .zero_fill = 2, .b9_pairs = 2000});
    const uint32_t pal_sectors = static_cast<uint32_t>(pal.stream_end - pal.stream_start) / 2048 + 1;
    const uint32_t pal_table = 0x2A0000;
    fw.Fill(pal_table - 16, 16 + 4 * pal_sectors + 16, 0x00);
    fw.Pointers(pal_table, SectorPointers(static_cast<uint32_t>(pal.first_byte), pal_sectors, kBase));
    fw.ReferenceRecord(pal_table + 4 * pal_sectors + 8, static_cast<uint16_t>(pal_sectors),
                       FlashPointer(pal_table, static_cast<uint32_t>(pal.first_byte) / 256, kBase));

    fw.PlaceMpeg2(0x100000, ReadTestData("ntsc_720x480.m2v"), {.zero_fill = 2, .b9_pairs = 6000});

    auto chunk = fw.PlaceMpeg4Chunk(0x180000, Mpeg4ChunkData(ReadTestData("pal_720x576.m4v")), false);
    const uint32_t n = static_cast<uint32_t>(chunk.stream_end - chunk.stream_start);
    fw.Fill(chunk.stream_end, 0x4000, 0x00).SizeRecord(chunk.stream_end + 0x4000, n);
    fw.PutU32(0x2B0000, PlainPointer(static_cast<uint32_t>(chunk.stream_start), kBase));

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(fw.bytes().data()), static_cast<std::streamsize>(fw.size()));
    return out ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "make_demo_firmware: " << e.what() << '\n';
    return 1;
  }
}
