// The stream write on small in-memory targets, byte for byte.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/IoError.h"
#include "replace/WriteStream.h"
#include "support/FirmwareComposer.h"

namespace mirvane {
namespace {

using test::Bytes;

constexpr uint8_t E = 0xEE;  // a byte of the old firmware

Bytes Stream(size_t n) {
  Bytes s(n);
  for (size_t k = 0; k < n; ++k) s[k] = static_cast<uint8_t>(0x10 + k);
  return s;
}

PictureRecord Mpeg2(uint32_t start, int32_t gap, int32_t block, uint32_t area_end) {
  PictureRecord r;
  r.Kind = StreamKind::Mpeg2;
  r.StreamStart = start;
  r.AreaEnd = area_end;
  r.GapSize = gap;
  r.BlockSize = block;
  for (int k = 0; k < gap; ++k) r.GapBytes[static_cast<size_t>(k)] = static_cast<uint8_t>(0xA1 + k);
  return r;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kGap = {0xA1, 0xA2, 0xA3};

TEST(WriteStream, Mpeg2InPlace) {
  struct Case {
    const char* name;
    PictureRecord picture;
    size_t target_size;
    size_t stream;
    Bytes expected;
  } cases[] = {
      // The old picture's gaps at 12, 19 and 26 are filled over like the rest.
      {"shorter stream, odd fill ends on 01", Mpeg2(8, 3, 4, 30), 32, 6,
       Cat({Bytes(8, E), {0x10, 0x11, 0x12, 0x13}, kGap, {0x14, 0x15}, {0, 0},
            {0x01, 0xB9, 0x01, 0xB9, 0x01, 0xB9, 0x01, 0xB9, 0x01, 0xB9, 0x01}, {E, E}})},
      {"ends at a block end: no gap after it", Mpeg2(8, 3, 4, 31), 32, 8,
       Cat({Bytes(8, E), {0x10, 0x11, 0x12, 0x13}, kGap, {0x14, 0x15, 0x16, 0x17}, {0, 0},
            {0x01, 0xB9, 0x01, 0xB9, 0x01, 0xB9, 0x01, 0xB9, 0x01, 0xB9}, {E}})},
      {"reaches the area's end: no fill", Mpeg2(8, 3, 4, 17), 20, 6,
       Cat({Bytes(8, E), {0x10, 0x11, 0x12, 0x13}, kGap, {0x14, 0x15}, {E, E, E}})},
      {"room for one zero only", Mpeg2(8, 3, 4, 18), 20, 6,
       Cat({Bytes(8, E), {0x10, 0x11, 0x12, 0x13}, kGap, {0x14, 0x15}, {0}, {E, E}})},
      {"not fragmented: straight copy", Mpeg2(4, 0, 10, 22), 24, 12,
       Cat({Bytes(4, E), Stream(12), {0, 0, 0x01, 0xB9, 0x01, 0xB9}, {E, E}})},
      // Accepted beyond its room: the same pattern past the area, up to the
      // target's last byte; no fill.
      {"longer stream passes the area's end", Mpeg2(8, 3, 4, 16), 24, 10,
       Cat({Bytes(8, E), {0x10, 0x11, 0x12, 0x13}, kGap, {0x14, 0x15, 0x16, 0x17}, kGap, {0x18, 0x19}})},
      // Block size unknown: one block, so the write ends with the stream and
      // stays inside the area.
      {"block size 0", Mpeg2(8, 3, 0, 18), 20, 6,
       Cat({Bytes(8, E), Stream(6), {0, 0, 0x01, 0xB9}, {E, E}})},
  };
  for (Case& c : cases) {
    WriteTarget target("fw.bin", Bytes(c.target_size, E));
    const StreamWritten written = WriteStream(target, Stream(c.stream), Placement::InPlace, c.picture, 0);
    EXPECT_EQ(target.bytes(), c.expected) << c.name;
    EXPECT_EQ(written.TablePosition, 0u) << c.name;
  }
}

TEST(WriteStream, NeverWritesPastTheEndOfTheTarget) {
  // The target is a flash image: a stream cut off at its end would be a
  // broken picture, and a longer file no image of the chip. Every layout
  // that would pass the end is an IoError at the end's offset, and the
  // target keeps its length.
  PictureRecord mpeg4;
  mpeg4.Kind = StreamKind::Mpeg4;
  mpeg4.StreamStart = 4;
  mpeg4.AreaEnd = 16;
  struct Case {
    const char* name;
    PictureRecord picture;
    Placement placement;
    size_t stream;
  } cases[] = {
      {"MPEG-2 in place, one byte over", Mpeg2(8, 3, 4, 16), Placement::InPlace, 11},
      {"MPEG-2 moved, its fill to the sector", Mpeg2(8, 3, 4, 16), Placement::Moved, 4},
      {"MPEG-4 in place", mpeg4, Placement::InPlace, 13},
      {"MPEG-4 moved", mpeg4, Placement::Moved, 9},
  };
  for (const Case& c : cases) {
    WriteTarget target("fw.bin", Bytes(24, E));
    try {
      WriteStream(target, Stream(c.stream), c.placement, c.picture, 8);
      ADD_FAILURE() << c.name << ": written";
    } catch (const IoError& e) {
      EXPECT_EQ(e.offset(), 24) << c.name;
      EXPECT_THAT(e.reason(), ::testing::HasSubstr("past the end of the file")) << c.name;
    }
    EXPECT_EQ(target.bytes().size(), 24u) << c.name;
  }
}

TEST(WriteStream, Mpeg2MovedFillsToTheNextSector) {
  // B + G = 2048: one gap at the start of every sector of the moved area.
  const PictureRecord picture = Mpeg2(0x5000, 3, 2045, 0x5100);
  struct Case {
    const char* name;
    size_t stream;
    uint32_t table;
  } cases[] = {
      {"fill up to the boundary", 3000, 16 + 4096},
      {"ends on the boundary: no fill", 4090, 16 + 4096},
      {"one byte past a boundary", 4091, 16 + 6144},
  };
  for (const Case& c : cases) {
    const Bytes stream = Stream(c.stream);
    WriteTarget target("fw.bin", Bytes(0x6000, 0xFF));
    const StreamWritten written = WriteStream(target, stream, Placement::Moved, picture, 16);
    EXPECT_EQ(written.TablePosition, c.table) << c.name;

    // A gap in front of every block of 2045 bytes, then the fill.
    Bytes expected(0x6000, 0xFF);
    size_t at = 16;
    for (size_t taken = 0; taken < stream.size(); taken += 2045) {
      const size_t n = std::min<size_t>(2045, stream.size() - taken);
      const Bytes block(stream.begin() + static_cast<std::ptrdiff_t>(taken),
                        stream.begin() + static_cast<std::ptrdiff_t>(taken + n));
      for (const Bytes& part : {kGap, block}) {
        std::copy(part.begin(), part.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
        at += part.size();
      }
    }
    for (int zeros = 0; zeros < 2 && at < c.table; ++zeros) expected[at++] = 0x00;
    for (uint8_t b = 0x01; at < c.table; b = b == 0x01 ? 0xB9 : 0x01) expected[at++] = b;
    EXPECT_EQ(target.bytes(), expected) << c.name;
  }
}

PictureRecord Mpeg4(uint32_t start, uint32_t area_end, bool swapped) {
  PictureRecord r;
  r.Kind = StreamKind::Mpeg4;
  r.StreamStart = start;
  r.AreaEnd = area_end;
  r.ChunkSwapped = swapped;
  return r;
}

TEST(WriteStream, Mpeg4InPlaceKeepsTheTagAndFillsWithZeros) {
  const Bytes five = {0x11, 0x22, 0x33, 0x44, 0x55};
  struct Case {
    const char* name;
    bool swapped;
    Bytes expected;
    uint32_t chunk_end;
  } cases[] = {
      {"natural", false, Cat({Bytes(8, E), {0x05, 0, 0, 0}, five, Bytes(7, 0), {E, E}}), 17},
      {"swapped, odd length", true, Cat({Bytes(8, E), {0, 0x05, 0, 0}, {0x22, 0x11, 0x44, 0x33, 0x00, 0x55}, Bytes(6, 0), {E, E}}), 18},
  };
  for (const Case& c : cases) {
    WriteTarget target("fw.bin", Bytes(26, E));
    const StreamWritten written = WriteStream(target, five, Placement::InPlace, Mpeg4(4, 24, c.swapped), 0);
    EXPECT_EQ(target.bytes(), c.expected) << c.name;
    EXPECT_EQ(written.ChunkEnd, c.chunk_end) << c.name;
    EXPECT_EQ(written.Length, 5u) << c.name;
  }
}

TEST(WriteStream, Mpeg4LengthField) {
  WriteTarget target("fw.bin", Bytes(0x1300, E));
  WriteStream(target, Bytes(0x1234, 0x77), Placement::InPlace, Mpeg4(0, 0x1240, false), 0);
  EXPECT_EQ(Bytes(target.bytes().begin() + 4, target.bytes().begin() + 8), (Bytes{0x34, 0x12, 0x00, 0x00}));
  WriteStream(target, Bytes(0x1234, 0x77), Placement::InPlace, Mpeg4(0, 0x1240, true), 0);
  EXPECT_EQ(Bytes(target.bytes().begin() + 4, target.bytes().begin() + 8), (Bytes{0x12, 0x34, 0x00, 0x00}));
}

TEST(WriteStream, Mpeg4MovedWritesTheTagAndNothingAfterTheChunk) {
  const Bytes four = {0x11, 0x22, 0x33, 0x44};
  for (bool swapped : {false, true}) {
    // The area lies before the old place: everything between stays.
    WriteTarget target("fw.bin", Bytes(64, 0xFF));
    const StreamWritten written = WriteStream(target, four, Placement::Moved, Mpeg4(48, 60, swapped), 16);
    const Bytes chunk = swapped ? Bytes{'0', '0', 'c', 'd', 0, 4, 0, 0, 0x22, 0x11, 0x44, 0x33}
                                : Bytes{'0', '0', 'd', 'c', 4, 0, 0, 0, 0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(target.bytes(), Cat({Bytes(16, 0xFF), chunk, Bytes(36, 0xFF)})) << swapped;
    EXPECT_EQ(written.ChunkEnd, 28u);
  }
}

TEST(WriteStream, PositionPastTheTargetsEndIsAnInputOutputError) {
  // The file is shorter than the analysis saw it: no hole is invented.
  WriteTarget target("fw.bin", Bytes(100, E));
  EXPECT_THROW(WriteStream(target, Stream(4), Placement::Moved, Mpeg2(8, 3, 4, 30), 200), IoError);
  EXPECT_THROW(WriteStream(target, Stream(4), Placement::InPlace, Mpeg4(150, 160, false), 0), IoError);
}

}  // namespace
}  // namespace mirvane
