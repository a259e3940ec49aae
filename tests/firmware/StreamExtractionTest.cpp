// Stream extraction from composed firmware, each picture read from the image
// as composed and from its byte-swapped form.

#include "firmware/StreamExtraction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/FileIo.h"
#include "support/FirmwareComposer.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;
using test::FirmwareComposer;

const Bytes kMpeg4Header = {0x00, 0x00, 0x01, 0xB0, 0xF5, 0x00, 0x00, 0x01, 0xB5, 0x09};

enum class Kind { Mpeg2, Mpeg4 };

// Extracts the picture of `record` from the firmware, stored as composed or
// byte-swapped, and returns the file written.
Bytes Extract(Kind kind, const Bytes& firmware, const PictureRecord& record, bool byte_swapped) {
  const FirmwareImage image("fw.bin", byte_swapped ? test::Swapped(firmware) : firmware);
  return kind == Kind::Mpeg2 ? ExtractMpeg2Stream(record, byte_swapped, image)
                             : ExtractMpeg4Stream(record, byte_swapped, image);
}

PictureRecord Mpeg2Record(const test::Mpeg2Placement& placed, int32_t gap, int32_t block) {
  PictureRecord r;
  r.Kind = StreamKind::Mpeg2;
  r.StreamStart = static_cast<uint32_t>(placed.stream_start);
  r.StreamEnd = static_cast<uint32_t>(placed.stream_end);
  r.GapSize = gap;
  r.BlockSize = block;
  return r;
}

Bytes Gap(size_t n) {
  Bytes gap(n, 0x00);  // zero words first, then a recognisable header
  for (size_t k = 8; k < n; ++k) gap[k] = static_cast<uint8_t>(0xC0 + k);
  return gap;
}

TEST(ExtractMpeg2StreamTest, BlocksWithoutGapsInEitherByteOrder) {
  const Bytes pal = test::ReadTestData("pal_720x576.m2v");
  const Bytes synthetic = test::SyntheticMpeg2(352, 288, 0x13, 5000);
  struct Case {
    std::string name;
    Bytes stream;
    size_t at;
    Bytes gap;
    int block;
  } cases[] = {
      {"contiguous at an odd offset", pal, 0x1001, {}, 0},
      {"blocks of 0x7E0 behind 16-byte gaps", pal, 0x2000, Gap(16), 0x7E0},
      {"odd blocks and gaps, last block cut short", synthetic, 0x1235, Gap(13), 1001},
      {"stream of whole blocks", test::SyntheticMpeg2(352, 288, 0x13, 4 * 512), 0x2000, Gap(64), 512},
  };
  for (const Case& c : cases) {
    FirmwareComposer fw(0x10000, 0x77);
    const auto placed = fw.PlaceMpeg2(c.at, c.stream, {.gap = c.gap, .block_size = c.block, .zero_fill = 9, .b9_pairs = 3});
    const int32_t block = c.gap.empty() ? static_cast<int32_t>(c.stream.size()) : c.block;
    const PictureRecord record = Mpeg2Record(placed, static_cast<int32_t>(c.gap.size()), block);
    EXPECT_EQ(Extract(Kind::Mpeg2, fw.bytes(), record, false), c.stream) << c.name;
    EXPECT_EQ(Extract(Kind::Mpeg2, fw.bytes(), record, true), c.stream) << c.name << ", byte-swapped";
  }
}

TEST(ExtractMpeg2StreamTest, NoGapFoundInsideTheStreamMeansOneBlock) {
  // The analysis measures a gap in front of the stream but none inside it:
  // BlockSize 0. Stepping by 0 + GapSize would write nothing (and with no gap
  // at all, never end); the stream is one block.
  const Bytes stream = test::SyntheticMpeg2(352, 288, 0x13, 3000);
  FirmwareComposer fw(0x4000, 0x77);
  const auto placed = fw.PlaceMpeg2(0x1000, stream, {.gap = Gap(16), .block_size = 4096});
  for (int32_t gap : {16, 0}) {
    for (int32_t block : {0, -5}) {
      EXPECT_EQ(Extract(Kind::Mpeg2, fw.bytes(), Mpeg2Record(placed, gap, block), false), stream)
          << "gap " << gap << ", block " << block;
    }
  }
}

TEST(ExtractMpeg2StreamTest, ReadPastTheEndNamesFileAndOffsetAndWritesNothing) {
  FirmwareComposer fw(0x1000, 0x55);
  PictureRecord r;
  r.Kind = StreamKind::Mpeg2;
  r.StreamStart = 0xF00;
  r.StreamEnd = 0x1010;
  r.BlockSize = 0x110;
  for (bool swapped : {false, true}) {
    try {
      ExtractMpeg2Stream(r, swapped, FirmwareImage("fw.bin", fw.bytes()));
      ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.file(), "fw.bin");
      // Byte-swapped, normalised byte 0x1000 is the file's byte 0x1001.
      EXPECT_EQ(e.offset(), swapped ? 0x1001 : 0x1000);
    }
  }
}

TEST(ExtractMpeg4StreamTest, HeaderThenChunkDataInNaturalOrder) {
  const Bytes m4v = test::ReadTestData("pal_720x576.m4v");
  const Bytes real = test::Mpeg4ChunkData(m4v);
  Bytes odd(1001);
  for (size_t k = 0; k < odd.size(); ++k) odd[k] = static_cast<uint8_t>(k * 13 + 1);
  const Bytes even(odd.begin(), odd.end() - 1);
  constexpr uint8_t kFill = 0xEE;
  struct Case {
    Bytes data;
    size_t at;
  } cases[] = {{real, 0x4000}, {odd, 0x4000}, {odd, 0x4001}, {even, 0x4001}};
  for (const Case& c : cases) {
    for (bool chunk_swapped : {false, true}) {
      FirmwareComposer fw(0x10000, 0x33);
      const auto placed = fw.PlaceMpeg4Chunk(c.at, c.data, chunk_swapped, kFill);
      PictureRecord r;
      r.Kind = StreamKind::Mpeg4;
      r.StreamStart = static_cast<uint32_t>(placed.stream_start);
      r.StreamEnd = static_cast<uint32_t>(placed.stream_end);
      r.ChunkSwapped = chunk_swapped;
      // The data runs to the chunk's even end: a fill byte joins it when the
      // chunk ends at an odd offset.
      Bytes expected = kMpeg4Header;
      expected.insert(expected.end(), c.data.begin(), c.data.end());
      if ((c.at + c.data.size()) % 2 != 0) expected.push_back(kFill);
      const std::string name = std::to_string(c.data.size()) + " bytes at " + std::to_string(c.at) +
                               (chunk_swapped ? ", 00cd" : ", 00dc");
      EXPECT_EQ(Extract(Kind::Mpeg4, fw.bytes(), r, false), expected) << name;
      EXPECT_EQ(Extract(Kind::Mpeg4, fw.bytes(), r, true), expected) << name << ", byte-swapped";
    }
  }
  // A stream file whose header is the fixed one comes back byte for byte.
  ASSERT_EQ(Bytes(m4v.begin(), m4v.begin() + 10), kMpeg4Header);
  FirmwareComposer fw(0x10000, 0x33);
  const auto placed = fw.PlaceMpeg4Chunk(0x2000, real, true);
  PictureRecord r;
  r.Kind = StreamKind::Mpeg4;
  r.StreamStart = static_cast<uint32_t>(placed.stream_start);
  r.StreamEnd = static_cast<uint32_t>(placed.stream_end);
  r.ChunkSwapped = true;
  EXPECT_EQ(Extract(Kind::Mpeg4, fw.bytes(), r, true), m4v);
}

}  // namespace
}  // namespace mirvane
