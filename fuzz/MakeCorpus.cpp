// Writes the seed corpora of the fuzz targets, one folder per target under
// DIR, from the test composer and the streams and JPEGs of tests/data:
// small firmware images, one per structure the analysis recognises, and a few
// inputs of a few KB for each other reader. (scripts/make-fuzz-corpus adds
// the pieces that need ffmpeg.)
//   make_fuzz_corpus DIR

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/FirmwareComposer.h"
#include "support/SyntheticStreams.h"

using namespace mirvane::test;

namespace {

void Write(const std::string& dir, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
  std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Head(const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size()))); }

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// An uncompressed or run-length TGA file of w x h pixels of `depth` bits,
// pixels made of a counter; colour-mapped with 8-bit indexes when `mapped`.
Bytes Tga(int w, int h, int depth, bool top_down, bool run_length, bool mapped = false) {
  const int type = mapped ? (run_length ? 9 : 1) : depth == 8 ? (run_length ? 11 : 3) : (run_length ? 10 : 2);
  Bytes b = {0, static_cast<uint8_t>(mapped), static_cast<uint8_t>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0,
             static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8),
             static_cast<uint8_t>(depth), static_cast<uint8_t>(top_down ? 0x20 : 0)};
  if (mapped) {
    b[5] = 4;    // four entries
    b[7] = 24;   // of 24 bits
    for (int k = 0; k < 12; ++k) b.push_back(static_cast<uint8_t>(k * 21));
  }
  const int bytes = (depth + 7) / 8;
  uint8_t v = 0;
  for (int p = 0; p < w * h;) {
    if (run_length) {
      const int run = std::min(3, w * h - p);
      b.push_back(static_cast<uint8_t>(0x80 | (run - 1)));  // a run of `run` equal pixels
      for (int k = 0; k < bytes; ++k) b.push_back(mapped ? v++ % 4 : v++);
      p += run;
    } else {
      for (int k = 0; k < bytes; ++k) b.push_back(mapped ? v++ % 4 : v++);
      ++p;
    }
  }
  return b;
}

// A 24-bit BMP of w x h pixels (rows bottom-up, padded to 4 bytes).
Bytes Bmp(int w, int h) {
  const int row = (w * 3 + 3) / 4 * 4;
  const uint32_t size = 54 + static_cast<uint32_t>(row * h);
  Bytes b(size, 0);
  auto put32 = [&](size_t at, uint32_t v) { for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k)); };
  b[0] = 'B'; b[1] = 'M';
  put32(2, size); put32(10, 54); put32(14, 40); put32(18, static_cast<uint32_t>(w)); put32(22, static_cast<uint32_t>(h));
  b[26] = 1; b[28] = 24; put32(34, static_cast<uint32_t>(row * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) b[54 + static_cast<size_t>(y * row + x)] = static_cast<uint8_t>(x * 16 + y * 40);
  return b;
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
  Write(dir, "analysis/flash-mpeg2.bin", flash.bytes());
  Write(dir, "analysis/flash-mpeg2-swapped.bin", Swapped(flash.bytes()));

  FirmwareComposer fragmented(0x3000, 0x11);
  fragmented.PlaceMpeg2(0x400, SyntheticMpeg2(352, 288, 0x24, 4000), {.gap = Gap(32), .block_size = 2016, .zero_fill = 2, .b9_pairs = 4});
  Write(dir, "analysis/fragmented.bin", fragmented.bytes());

  FirmwareComposer mpeg4(0x2000, 0x11);
  auto chunk = mpeg4.PlaceMpeg4Chunk(0x100, SyntheticMpeg4({.width = 720, .height = 480, .fixed_vop_rate = true}, 300), false);
  mpeg4.SizeRecord(chunk.stream_end + 4, static_cast<uint32_t>(chunk.stream_end - chunk.stream_start));
  mpeg4.PutU32(chunk.stream_end + 12, PlainPointer(0x100, 0));
  mpeg4.PlaceMpeg4Chunk(0x1000, SyntheticMpeg4({.layer_identifier = true, .verid = 2, .shape = 3}, 200), true);
  Write(dir, "analysis/mpeg4.bin", mpeg4.bytes());

  Bytes tiny = {0xFA, 0xA1, 0, 0, 0, 0, 'N', 'U', 'L', 'L', ' ', 'C', 'H', 'E', 0, 0, 1, 0xB3};
  Write(dir, "analysis/tiny.bin", tiny);

  const Bytes photo = ReadTestData("photo_640x480.jpg");
  const Bytes progressive = ReadTestData("photo_progressive.jpg");
  // The walk stops at the frame header, which lies in the first few hundred bytes.
  Write(dir, "jpeg_size/baseline-head.jpg", Head(photo, 2048));
  Write(dir, "jpeg_size/progressive-head.jpg", Head(progressive, 2048));

  const Bytes pal_m2v = ReadTestData("pal_720x576.m2v");
  const Bytes ntsc_m4v = ReadTestData("ntsc_720x480.m4v");
  Write(dir, "custom_stream/pal-head.m2v", Head(pal_m2v, 1024));
  Write(dir, "custom_stream/ntsc-head.m4v", Head(ntsc_m4v, 1024));
  Write(dir, "custom_stream/synthetic.m4v", SyntheticMpeg4({.width = 352, .height = 288}, 200));

  Write(dir, "tga_preview/bgr24-bottom-up.tga", Tga(3, 2, 24, false, false));
  Write(dir, "tga_preview/bgra32-top-down.tga", Tga(3, 2, 32, true, false));
  Write(dir, "tga_preview/grey8.tga", Tga(4, 2, 8, false, false));
  Write(dir, "tga_preview/rle24.tga", Tga(5, 3, 24, false, true));
  Write(dir, "tga_preview/mapped8.tga", Tga(4, 2, 8, true, false, true));
  Write(dir, "tga_preview/mapped-rle8.tga", Tga(4, 2, 8, false, true, true));

  Write(dir, "mpeg2_picture/small_176x144.m2v", ReadTestData("small_176x144.m2v"));
  // A sequence header and a group of pictures header, no picture.
  Write(dir, "mpeg2_picture/no-picture.m2v", Cat(Head(pal_m2v, 12), {0x00, 0x00, 0x01, 0xB8}));
  // Findings kept as test fixtures: three sequences, each after an invalid
  // end; a field picture in a progressive sequence.
  Write(dir, "mpeg2_picture/sequence-restarts.m2v", ReadTestData("fuzz/mpeg2-sequence-restarts.m2v"));
  Write(dir, "mpeg2_picture/field-in-progressive.m2v",
        ReadTestData("fuzz/mpeg2-field-picture-in-progressive-sequence.m2v"));

  // Skip 6 (the frame header) and 0; piece sizes; output kept or gone; payload.
  Write(dir, "yuvtrim/frame.bin", Cat({0x16, 1, 5, 0, 200, 0}, Cat(Text("FRAME\n"), Head(photo, 600))));
  Write(dir, "yuvtrim/whole-blocks.bin", Cat({0xF0, 255, 255, 255, 255, 0}, Head(photo, 1000)));
  Write(dir, "yuvtrim/reader-gone.bin", Cat({0x06, 3, 3, 3, 3, 1}, Text("FRAME\nYUV")));

  // Even first byte: an encoder's output for the header fix-up.
  Write(dir, "xvid_encraw/encoded-pal.bin", Cat({0x00}, Head(ReadTestData("pal_720x576.m4v"), 512)));
  Write(dir, "xvid_encraw/encoded-odd.bin", Cat({0x00}, SyntheticMpeg4({.width = 176, .height = 144}, 40, 1)));
  // Odd first byte: width 16 + 16, height 16 + 8, quantizer, rate, raw frame.
  Write(dir, "xvid_encraw/frame-32x24.bin", Cat({0x01, 16, 8, 0x84, 0}, Head(photo, 32 * 24 * 3 / 2)));
  Write(dir, "xvid_encraw/frame-short.bin", Cat({0x01, 0, 0, 1, 1}, Head(photo, 100)));
  // 79 x 79: libxvidcore refuses odd sizes.
  Write(dir, "xvid_encraw/frame-odd.bin", Cat({0x01, 63, 63, 0xFF, 3}, Head(photo, 80)));

  const Bytes bmp = Bmp(6, 4);
  Write(dir, "pvw32con/to-bmp.bin", Cat(Text("src.jpg\n-w\n--jh\n--o\nout.bmp\n--c16\n--g\n--r90\n--h\n--v"), Cat({0}, bmp)));
  Write(dir, "pvw32con/to-jpeg.bin", Cat(Text("src.bmp\n-j\n--jq90\n--o\nout.jpg\n--X8\n--Y6"), Cat({0}, bmp)));
  // A frame narrower than the scaler's vector words: it wrote past buffers
  // that ended with the last row.
  Write(dir, "pvw32con/to-two-pixel-jpeg.bin", Cat(Text("src.bmp\n-j\n--jq90\n--o\no.jpg\n--X2\n--Y3"), Cat({0}, bmp)));
  Write(dir, "pvw32con/args-only.bin", Text("src.jpg\n-w\n--jh\n--o\nout.bmp\n--24\n--r270"));
  return 0;
}
