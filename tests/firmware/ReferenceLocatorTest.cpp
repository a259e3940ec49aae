#include "firmware/ReferenceLocator.h"

#include <gtest/gtest.h>

#include "firmware/PictureSearch.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"

namespace mirvane {
namespace {

using test::FirmwareComposer;

// A picture occupying [kStart, kEnd) with its first byte at kStart - gap.
constexpr uint32_t kStart = 0x12340;
constexpr uint32_t kEnd = kStart + 4096;  // a sector count of 3

class ReferenceLocatorTest : public ::testing::Test {
 protected:
  ReferenceLocatorTest() : fw(0x40000, 0x11) { state.FlashSegmentBase = 0x4000; }

  uint32_t Locate(uint32_t page_base, int32_t gap = 0) {
    return LocateReference(state, FirmwareImage("fw.bin", fw.bytes()), kStart, kEnd, page_base, gap);
  }

  FirmwareState state;
  FirmwareComposer fw;
};

TEST_F(ReferenceLocatorTest, FlashFormTableAndRecord) {
  const uint32_t table = 0x20000;
  fw.Pointers(table, test::SectorPointers(kStart, 3, 0x4000));
  fw.ReferenceRecord(0x20100, 3, test::FlashPointer(table, kStart / 256, 0x4000));
  EXPECT_EQ(Locate(kStart), 0x20100u);
  // T1 is stored as X mod 256, 00, then the segment (X div 256) + 0x4000.
  EXPECT_EQ(fw.bytes()[table], 0x40);
  EXPECT_EQ(fw.bytes()[table + 1], 0x00);
  EXPECT_EQ(fw.bytes()[table + 2], 0x23 + 0x00);
  EXPECT_EQ(fw.bytes()[table + 3], 0x41);
}

TEST_F(ReferenceLocatorTest, RegionFormRecordPointer) {
  const uint32_t table = 0x30010;
  state.RegionPage = 0x300;
  state.RegionSegment = 0x1800;
  state.RegionLength = 0x100;
  fw.Pointers(table, test::SectorPointers(kStart, 3, 0x4000));
  fw.ReferenceRecord(0x30200, 3, test::RegionPointer(table, 0x300, 0x1800));
  EXPECT_EQ(Locate(kStart), 0x30200u);
}

TEST_F(ReferenceLocatorTest, FragmentedPictureTablePointsToItsFirstGap) {
  const uint32_t table = 0x20000;
  fw.Pointers(table, test::SectorPointers(kStart - 32, 3, 0x4000));
  fw.ReferenceRecord(0x20100, 3, test::FlashPointer(table, (kStart - 32) / 256, 0x4000));
  EXPECT_EQ(Locate(kStart - 32, 32), 0x20100u);
}

TEST_F(ReferenceLocatorTest, PointerWordAtAnOddOffsetIsNotSeen) {
  fw.Pointers(0x20001, test::SectorPointers(kStart, 1, 0x4000));
  fw.ReferenceRecord(0x20100, 3, test::FlashPointer(0x20001, kStart / 256, 0x4000));
  EXPECT_EQ(Locate(kStart), 0u);
}

TEST_F(ReferenceLocatorTest, CountWithWrongPointerSkipsSixBytes) {
  const uint32_t table = 0x20000;
  fw.Pointers(table, test::SectorPointers(kStart, 3, 0x4000));
  const uint32_t target = test::FlashPointer(table, kStart / 256, 0x4000);
  // The count 3 at 0x20100 with a wrong pointer; the true record 2 bytes on
  // is inside the skipped six bytes, the one at 0x20200 is found.
  fw.PutU16(0x20100, 3).ReferenceRecord(0x20102, 3, target).ReferenceRecord(0x20200, 3, target);
  EXPECT_EQ(Locate(kStart), 0x20200u);
}

TEST_F(ReferenceLocatorTest, SectorCountComesFromTheStreamLength) {
  // 4096 bytes give 3 sectors; a record with 2 is not this picture's.
  const uint32_t table = 0x20000;
  fw.Pointers(table, test::SectorPointers(kStart, 3, 0x4000));
  fw.ReferenceRecord(0x20100, 2, test::FlashPointer(table, kStart / 256, 0x4000));
  EXPECT_EQ(Locate(kStart), 0u);
}

TEST_F(ReferenceLocatorTest, WithoutStartupCodeTheBaseIsZeroAndNothingMatches) {
  fw.Pointers(0x20000, test::SectorPointers(kStart, 3, 0x4000));
  fw.ReferenceRecord(0x20100, 3, test::FlashPointer(0x20000, kStart / 256, 0x4000));
  state.FlashSegmentBase = 0;
  EXPECT_EQ(Locate(kStart), 0u);
}

TEST_F(ReferenceLocatorTest, TooFewBytesBehindTheStreamIsAReadError) {
  FirmwareComposer small(kEnd + 3, 0x11);
  EXPECT_THROW(LocateReference(state, FirmwareImage("fw.bin", small.bytes()), kStart, kEnd, kStart, 0), IoError);
}

TEST(ReferenceLocatorSearch, SecondCallUsesThePreviousPicturesPage) {
  // The second picture's table entry is stored relative to the first
  // picture's page: only the second call finds it.
  FirmwareComposer fw(0x40000, 0x11);
  auto first = fw.PlaceMpeg2(0x10000, test::SyntheticMpeg2(720, 576, 0x23, 3000), {.zero_fill = 2, .after = 0x5A});
  auto second = fw.PlaceMpeg2(0x14000, test::SyntheticMpeg2(720, 576, 0x23, 3000), {.zero_fill = 2, .after = 0x5A});
  const uint32_t page = first.first_byte / 256;
  const uint32_t table = 0x30000;
  fw.PutU32(table, test::FlashPointer(second.first_byte, page, 0x4000));
  fw.ReferenceRecord(0x30100, 2, test::FlashPointer(table, page, 0x4000));
  FirmwareState state;
  state.FlashSegmentBase = 0x4000;
  test::RecordingFrontEnd ui;
  SearchPictures(state, ui.Analysis(), FirmwareImage("fw.bin", fw.bytes()));
  ASSERT_EQ(state.PictureCount, 2);
  EXPECT_EQ(state.Pictures[0].RefRecordAddr, 0u);
  EXPECT_EQ(state.Pictures[1].RefRecordAddr, 0x30100u);
  EXPECT_EQ(ui.Row(1).substr(0, 2), "1\t");
  EXPECT_EQ(ui.Row(2).substr(0, 3), "2*\t");
}

}  // namespace
}  // namespace mirvane
