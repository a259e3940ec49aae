// Composes the firmware the whole-process timings work on:
//   make_bench_firmware SIZE_MIB OUTPUT
// SIZE_MIB (at least 8) MiB of code-like bytes without zero bytes, the start-up
// code and region marker, 16 pictures spread evenly over the file and an erased
// area at the end (a sixteenth of the file, at least 1 MiB) that a picture
// can be moved into. Even pictures are the PAL MPEG-2 stream of tests/data,
// every fourth one fragmented, each with its sector table and reference
// record except pictures 3 and 11 (rows from 1), whose tables are missing as
// in a firmware that keeps them elsewhere: their lookups search the rest of
// the file. Odd pictures are the PAL MPEG-4 chunk with its size record and
// far pointer. Every room holds a 720x576 picture converted from a JPEG.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "support/FirmwareComposer.h"

using namespace mirvane::test;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_bench_firmware SIZE_MIB OUTPUT\n";
    return 2;
  }
  const long mib = std::strtol(argv[1], nullptr, 10);
  if (mib < 8 || mib > 1024) {
    std::cerr << "make_bench_firmware: SIZE_MIB must be 8 to 1024\n";
    return 2;
  }
  try {
    constexpr uint32_t kBase = 0x4000;
    const size_t size = static_cast<size_t>(mib) << 20;
    FirmwareComposer fw(size);
    uint32_t noise = 12345;
    for (size_t k = 0; k < size; ++k) {
      noise = noise * 1103515245u + 12345u;
      fw.bytes()[k] = static_cast<uint8_t>((noise >> 16) | 1);  // no zero bytes: no false start codes
    }
    const size_t erased = std::max<size_t>(1u << 20, size / 16);
    fw.FlashSignature().StartupCode(300, 0x2000, 0x4000).RegionMarker(0x8000).Erased(size - erased, erased);

    const Bytes m2v = ReadTestData("pal_720x576.m2v");
    const Bytes m4v = Mpeg4ChunkData(ReadTestData("pal_720x576.m4v"));
    Bytes gap(32, 0x47);
    std::fill_n(gap.begin(), 8, 0x00);
    const size_t first = 0x100000;
    const size_t step = ((size - erased - first) / 16) & ~size_t{0xFFFF};
    for (uint32_t k = 0; k < 16; ++k) {
      const uint32_t at = static_cast<uint32_t>(first + k * step);
      if (k % 2 == 0) {
        Mpeg2Layout layout{.zero_fill = 2, .b9_pairs = 40000, .after = 0x5A};
        if (k % 4 == 0) layout = {.gap = gap, .block_size = 2016, .zero_fill = 2, .b9_pairs = 40000, .after = 0x5A};
        const Mpeg2Placement placed = fw.PlaceMpeg2(at, m2v, layout);
        if (k % 8 == 2) continue;  // no sector table
        const uint32_t table = static_cast<uint32_t>(placed.area_end + 64) & ~3u;
        const uint32_t sectors = static_cast<uint32_t>(placed.stream_end - placed.stream_start) / 2048 + 1;
        fw.Pointers(table, SectorPointers(static_cast<uint32_t>(placed.first_byte), sectors, kBase));
        fw.ReferenceRecord(table + 4 * sectors + 8, static_cast<uint16_t>(sectors),
                           FlashPointer(table, static_cast<uint32_t>(placed.first_byte) / 256, kBase));
      } else {
        const ChunkPlacement chunk = fw.PlaceMpeg4Chunk(at, m4v, false);
        const uint32_t n = static_cast<uint32_t>(chunk.stream_end - chunk.stream_start);
        fw.Fill(chunk.stream_end, 0x10000, 0x00).SizeRecord(chunk.stream_end + 0x10000, n);
        fw.PutU32(chunk.stream_end + 0x10100, PlainPointer(at, kBase));
      }
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(fw.bytes().data()), static_cast<std::streamsize>(fw.size()));
    return out ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "make_bench_firmware: " << e.what() << '\n';
    return 1;
  }
}
