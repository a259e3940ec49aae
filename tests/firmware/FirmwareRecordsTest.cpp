// The decoders of the firmware's records against their encoders, and each
// against the hex example of docs/firmware-format.md.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "firmware/FarPointer.h"
#include "firmware/Mpeg4Chunk.h"
#include "firmware/ReferenceRecord.h"
#include "firmware/SectorTable.h"
#include "firmware/SizeRecord.h"

namespace mirvane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

uint32_t Le32(const std::vector<uint8_t>& b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// A firmware whose start-up code was recognised, with a region of 0x1000
// bytes at page 0x0040 addressed through segment 0x1234.
FirmwareState WithRegion() {
  FirmwareState state;
  state.FlashSegmentBase = 0x4000;
  state.RegionPage = 0x0040;
  state.RegionSegment = 0x1234;
  state.RegionLength = 0x1000;
  return state;
}

TEST(FarPointerDecoder, InvertsEveryEncoder) {
  for (int32_t base : {0, 0x4000}) {
    FirmwareState state;
    state.FlashSegmentBase = base;
    for (uint32_t x : {0u, 0xFFu, 0x100u, 0x2030u, 0x12345u, 0xBFFFFFu}) {
      EXPECT_EQ(DecodeFarPointer(PlainPointer(x, base), state), x) << std::hex << x << " base " << base;
      // Relative to a page up to 255 pages before it, the offset part fits.
      const uint32_t page = x / 256 > 200 ? x / 256 - 200 : 0;
      EXPECT_EQ(DecodeFarPointer(FlashPointer(x, page, base), state), x) << std::hex << x << " page " << page;
    }
  }
  const FirmwareState region = WithRegion();
  for (uint32_t x : {0x4000u, 0x4010u, 0x5000u})
    EXPECT_EQ(DecodeFarPointer(RegionPointer(x, region), region), x) << std::hex << x;
}

TEST(FarPointerDecoder, ReadsTheDocumentsExamples) {
  // 30 00 20 40: offset 0x0030, segment 0x4020, with base 0x4000: 0x2030.
  FirmwareState state;
  state.FlashSegmentBase = 0x4000;
  EXPECT_EQ(DecodeFarPointer(Le32({0x30, 0x00, 0x20, 0x40}), state), 0x2030u);
  // Before a start-up code is recognised the base is 0: 00 00 20 00 is 0x2000.
  EXPECT_EQ(DecodeFarPointer(Le32({0x00, 0x00, 0x20, 0x00}), FirmwareState{}), 0x2000u);
  // 10 00 34 12: the region's segment, offset 0x10 into the region at 0x4000.
  EXPECT_EQ(DecodeFarPointer(Le32({0x10, 0x00, 0x34, 0x12}), WithRegion()), 0x4010u);
}

TEST(SectorTableDecoder, InvertsTheEncoderAcrossSegments) {
  // 40 sectors from a page boundary: entry 32 is 64 KiB on, 256 segments up.
  const std::vector<uint32_t> entries = EncodeSectorTable(0x30000, 40, 0x4000);
  ASSERT_EQ(entries.size(), 40u);
  EXPECT_EQ(entries[31], 0x4300F800u);
  EXPECT_EQ(entries[32], 0x44000000u);
  std::vector<uint8_t> bytes;
  for (uint32_t e : entries)
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(e >> (8 * k)));
  FirmwareState state;
  state.FlashSegmentBase = 0x4000;
  const std::vector<uint32_t> sectors = DecodeSectorTable(bytes.data(), 40, state);
  for (uint32_t k = 0; k < 40; ++k) EXPECT_EQ(sectors[k], 0x30000u + 2048u * k) << k;
}

TEST(SectorTableDecoder, ReadsTheDocumentsExample) {
  const std::vector<uint8_t> bytes = {0x30, 0x00, 0x20, 0x40, 0x30, 0x08, 0x20, 0x40, 0x30, 0x10, 0x20, 0x40};
  FirmwareState state;
  state.FlashSegmentBase = 0x4000;
  EXPECT_THAT(DecodeSectorTable(bytes.data(), 3, state), ElementsAre(0x2030u, 0x2830u, 0x3030u));
  EXPECT_THAT(EncodeSectorTable(0x2030, 3, 0x4000), ElementsAre(0x40200030u, 0x40200830u, 0x40201030u));
}

TEST(ReferenceRecordDecoder, InvertsTheEncoder) {
  for (const ReferenceRecord r : {ReferenceRecord{0, 0}, ReferenceRecord{3, 0x40201830u},
                                  ReferenceRecord{0xFFFF, 0xFFFFFFFFu}, ReferenceRecord{0x0102, 0x03040506u}}) {
    const auto bytes = EncodeReferenceRecord(r);
    const ReferenceRecord back = DecodeReferenceRecord(bytes.data());
    EXPECT_EQ(back.SectorCount, r.SectorCount);
    EXPECT_EQ(back.TablePointer, r.TablePointer);
  }
}

TEST(ReferenceRecordDecoder, ReadsTheDocumentsExample) {
  // 03 00 | 30 18 20 40: three sectors, the table at 0x3830 (base 0x4000).
  const uint8_t bytes[] = {0x03, 0x00, 0x30, 0x18, 0x20, 0x40};
  const ReferenceRecord r = DecodeReferenceRecord(bytes);
  EXPECT_EQ(r.SectorCount, 3);
  EXPECT_EQ(r.TablePointer, 0x40201830u);
  FirmwareState state;
  state.FlashSegmentBase = 0x4000;
  EXPECT_EQ(DecodeFarPointer(r.TablePointer, state), 0x3830u);
  EXPECT_THAT(EncodeReferenceRecord({3, 0x40201830u}), ElementsAreArray(bytes));
  // 4096 bytes are three sectors' count, 4095 two.
  EXPECT_EQ(SectorCountFor(0x1000, 0x2000), 3);
  EXPECT_EQ(SectorCountFor(0x1000, 0x1FFF), 2);
}

TEST(SizeRecordDecoder, InvertsTheEncoder) {
  // Multiples of 2048 still count one more; past 255 sectors the count takes
  // the next bytes too.
  for (uint32_t n : {0u, 8u, 2047u, 2048u, 4096u, 5010u, 255u * 2048u + 2046u, 600u * 2048u + 7u}) {
    const auto bytes = EncodeSizeRecord(SizeRecordOf(n));
    const SizeRecord back = DecodeSizeRecord(bytes.data());
    EXPECT_EQ(back.Count, n / 2048 + 1) << n;
    EXPECT_EQ(back.Remainder, n % 2048) << n;
    EXPECT_EQ(ChunkLength(back), n) << n;
  }
}

TEST(SizeRecordDecoder, ReadsTheDocumentsExample) {
  // 03 00 00 92 03: a chunk of 5,010 bytes (a stream of 5,001).
  const uint8_t bytes[] = {0x03, 0x00, 0x00, 0x92, 0x03};
  const SizeRecord r = DecodeSizeRecord(bytes);
  EXPECT_EQ(r.Count, 3u);
  EXPECT_EQ(r.Remainder, 914);
  EXPECT_EQ(ChunkLength(r), 5010u);
  EXPECT_THAT(EncodeSizeRecord(SizeRecordOf(5010)), ElementsAreArray(bytes));
  // What the analysis compares: the first four bytes as a word.
  EXPECT_EQ(SizeRecordWord(5010), 0x92000003u);
}

TEST(ChunkLengthDecoder, InvertsTheEncoderInBothOrders) {
  for (bool swapped : {false, true})
    for (uint32_t s : {0u, 5u, 0x1234u, 0x00FFFFFEu, 0x12345678u}) {
      const auto bytes = EncodeChunkLength(s, swapped);
      EXPECT_EQ(DecodeChunkLength(bytes.data(), swapped), s) << s << " swapped " << swapped;
    }
}

TEST(ChunkLengthDecoder, ReadsTheDocumentsExamples) {
  const uint8_t natural[] = {0x34, 0x12, 0x00, 0x00};
  const uint8_t swapped[] = {0x00, 0x05, 0x00, 0x00};
  EXPECT_EQ(DecodeChunkLength(natural, false), 0x1234u);
  EXPECT_EQ(DecodeChunkLength(swapped, true), 5u);
  EXPECT_THAT(EncodeChunkLength(0x1234, false), ElementsAreArray(natural));
  EXPECT_THAT(EncodeChunkLength(5, true), ElementsAreArray(swapped));
}

}  // namespace
}  // namespace mirvane
