/*
 * Scans composed firmware images with FindUnoccupiedSpace and checks the address, size and region
 * values left in the state, and the lines written to the log. Most tests build an image whose runs
 * of 0xFF bytes have known places, pass it through the fixture's Scan and compare against worked
 * numbers. The last test compares thousands of random images with PlainScan, a second and simpler
 * statement of the same rules. State and log live as long as one test, so a test that scans
 * several times also shows that results of an earlier scan do not leak into a later one.
 */
#include "firmware/UnoccupiedSpace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"

namespace mirvane {
namespace {

using test::FirmwareComposer;
using ::testing::ElementsAre;

constexpr const char* kSearchLine = "Search of unoccupied space in the flash...";

class UnoccupiedSpaceTest : public ::testing::Test {
 protected:
  // The scan takes its firmware kind from FirstWord, so it is set first, low byte first: 0xFA,
  // 0xA1 gives 0xA1FA, negative as int16_t. Needs at least two bytes.
  void Scan(const test::Bytes& bytes) {
    state.FirstWord = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
    FindUnoccupiedSpace(state, ui, FirmwareImage("fw.bin", bytes));
  }

  FirmwareState state;
  test::RecordingFrontEnd ui;
};

TEST_F(UnoccupiedSpaceTest, FinalRunReachingTheBoundIsReported) {
  FirmwareComposer fw(0x200000);
  // The last 128 bytes are erased too but not counted: 0x100000 - 128 = 1048448 bytes, or 1023.875
  // kB, logged as 1023.88.
  fw.FlashSignature().Erased(0x100000, 0x100000);
  Scan(fw.bytes());
  // The run is measured up to file size - 128.
  EXPECT_EQ(state.FreeSpaceAddr, 0x100000u);
  EXPECT_EQ(state.FreeSpaceSize, 0x100000 - 128);
  EXPECT_THAT(ui.log, ElementsAre(kSearchLine, "Unoccupied space found at 0x00100000, 1023.88kB"));
}

TEST_F(UnoccupiedSpaceTest, UsedBytesBeforeTheBoundLeaveNoArea) {
  FirmwareComposer fw(0x200000);
  // The used bytes end at 0x1FFF7F, right before the bound 0x1FFF80. The run before them is almost
  // 1 MB long, yet it is dropped because the scan ends on used bytes.
  fw.FlashSignature().Erased(0x100000, 0x100000).Fill(0x1FFF00, 0x80, 0x00);
  state.FreeSpaceAddr = 0x1234;  // from an earlier firmware
  Scan(fw.bytes());
  EXPECT_EQ(state.FreeSpaceAddr, 0u);
  EXPECT_EQ(state.FreeSpaceSize, 0);
  EXPECT_THAT(ui.log, ElementsAre(kSearchLine));
}

TEST_F(UnoccupiedSpaceTest, AFinalRunMustBeLongerThan256Bytes) {
  // Sizes chosen so that the run starts on a paragraph and ends at the bound.
  struct Case {
    size_t file_size;
    size_t run;
    bool reported;
  } cases[] = {{0x10000, 256, false}, {0x10004, 260, true}};
  for (const Case& c : cases) {
    FirmwareComposer fw(c.file_size);
    // Both cases start at 0xFE80: 65536 - 128 - 256 and 65540 - 128 - 260 are both 65152.
    const size_t start = c.file_size - 128 - c.run;
    fw.FlashSignature().Erased(start, c.run + 128);
    // Cleared for each case, so the check after the loop sees the log of the 260-byte case alone.
    ui.log.clear();
    Scan(fw.bytes());
    EXPECT_EQ(state.FreeSpaceSize, c.reported ? static_cast<int32_t>(c.run) : 0) << c.run;
    EXPECT_EQ(state.FreeSpaceAddr, c.reported ? start : 0u);
  }
  EXPECT_THAT(ui.log, ElementsAre(kSearchLine, "Unoccupied space found at 0x0000FE80,  0.25kB"));
}

TEST_F(UnoccupiedSpaceTest, RunEndingMidParagraphResumesTwoParagraphsOn) {
  // A run from 0x1000 ends at the used word 0x110C; the next pass starts at
  // (0x110C + 20) rounded down to 16 = 0x1120, although 0x1110 is erased.
  FirmwareComposer fw(0x2000);
  // Fill comes after Erased because it overwrites four of the erased bytes.
  fw.FlashSignature().Erased(0x1000, 0x1000).Fill(0x110C, 4, 0x00);
  Scan(fw.bytes());
  EXPECT_EQ(state.FreeSpaceAddr, 0x1120u);
  EXPECT_EQ(state.FreeSpaceSize, 0x1F80 - 0x1120);
  EXPECT_THAT(ui.log, ElementsAre(kSearchLine, "Unoccupied space found at 0x00001120,  3.59kB"));
}

TEST_F(UnoccupiedSpaceTest, LongestRunWinsButOnlyWhenTheScanEndsInARun) {
  FirmwareComposer fw(0x3000);
  // The run at 0x1000 has 520 bytes and the final one 304. The final run is long enough for an
  // area to be reported, but the longer, earlier run is the one reported.
  fw.FlashSignature().Erased(0x1000, 0x208).Erased(0x3000 - 128 - 304, 304 + 128);
  Scan(fw.bytes());
  EXPECT_EQ(state.FreeSpaceAddr, 0x1000u);
  EXPECT_EQ(state.FreeSpaceSize, 0x208);
}

TEST_F(UnoccupiedSpaceTest, EqualRunsKeepTheFirst) {
  FirmwareComposer fw(0x3000);
  // All three runs are 0x400 bytes long; a later run replaces the best one only when it is
  // strictly longer.
  fw.FlashSignature().Erased(0x1000, 0x400).Erased(0x1800, 0x400).Erased(0x3000 - 128 - 0x400, 0x400 + 128);
  Scan(fw.bytes());
  EXPECT_EQ(state.FreeSpaceAddr, 0x1000u);
  EXPECT_EQ(state.FreeSpaceSize, 0x400);
}

TEST_F(UnoccupiedSpaceTest, StartupCodeGivesTheAddressingValues) {
  FirmwareComposer fw(0x4000);
  // The startup pattern at 300 lies within 256..511, so it counts. The marker at 0x900 gives page
  // 0x900 / 256 = 9.
  fw.FlashSignature().StartupCode(300, 0x1234, 0x0800).RegionMarker(0x800).RegionMarker(0x900)
      .Erased(0x2000, 0x2000);
  Scan(fw.bytes());
  EXPECT_EQ(state.RegionPage, 9) << "a later marker replaces an earlier one";
  EXPECT_EQ(state.RegionSegment, 0x1234);
  EXPECT_EQ(state.RegionLength, 0x0800);
  EXPECT_EQ(state.FlashSegmentBase, 0x4000);
  EXPECT_EQ(state.FreeSpaceAddr, 0x2000u);
}

TEST_F(UnoccupiedSpaceTest, MarkerWithoutStartupCodeWithdrawsTheAreaButKeepsItsLine) {
  FirmwareComposer fw(0x4000);
  // The pattern at 512 lies outside 256..511 and does not count.
  fw.FlashSignature().StartupCode(512, 0x1234, 0x0800).RegionMarker(0x800).Erased(0x2000, 0x2000);
  // Preset to values the image does not contain or imply, so that a write by the scan would show.
  state.FlashSegmentBase = 0x4000;
  state.RegionSegment = 0x77;
  state.RegionLength = 0x88;
  Scan(fw.bytes());
  EXPECT_EQ(state.RegionPage, 8);
  EXPECT_EQ(state.RegionSegment, 0x77);
  EXPECT_EQ(state.RegionLength, 0x88);
  EXPECT_EQ(state.FlashSegmentBase, 0x4000);
  EXPECT_EQ(state.FreeSpaceAddr, 0u);
  EXPECT_EQ(state.FreeSpaceSize, 0);
  EXPECT_THAT(ui.log, ElementsAre(kSearchLine, "Unoccupied space found at 0x00002000,  7.88kB"));
}

TEST_F(UnoccupiedSpaceTest, OnlyFirmwareStartingFaA1IsScanned) {
  for (uint8_t second : {0xBE, 0x12}) {
    FirmwareComposer fw(0x4000);
    // The image has startup code, a marker and a long erased run, so the first two bytes are the
    // one reason for finding nothing.
    fw.Put(0, {0x00, second}).StartupCode(300, 1, 2).RegionMarker(0x800).Erased(0x2000, 0x2000);
    state.RegionPage = 3;
    ui.log.clear();
    Scan(fw.bytes());
    EXPECT_EQ(state.FreeSpaceAddr, 0u);
    EXPECT_EQ(state.RegionPage, 3) << "no marker is looked for";
    EXPECT_EQ(state.FlashSegmentBase, 0);
    EXPECT_THAT(ui.log, ElementsAre(kSearchLine));
  }
}

TEST_F(UnoccupiedSpaceTest, ShortFlashFileFailsAtItsEnd) {
  test::Bytes bytes = {0xFA, 0xA1, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  try {
    Scan(bytes);
    FAIL() << "no error";
  } catch (const IoError& e) {
    // The third word of the first paragraph needs bytes 8 to 11, and byte 11 is the first one past
    // the end.
    EXPECT_EQ(e.offset(), 11);
  }
  // 12 bytes are enough for the one pass that always runs.
  bytes.push_back(10);
  EXPECT_NO_THROW(Scan(bytes));
}

// The scan word by word and paragraph by paragraph, as the rules state it:
// the scan above must find the same area and marker however it gets there.
struct PlainScan {
  // p + n is the scan position: p is the paragraph of the current pass, n the bytes its run has
  // covered. A marker of 0 means none was found.
  int64_t addr = 0, size = 0, marker = 0, n = 0;

  explicit PlainScan(const test::Bytes& b) {
    const auto word = [&](int64_t at) { return FirmwareImage::LoadU32(b.data() + at); };
    const int64_t bound = static_cast<int64_t>(b.size()) - 128;
    int64_t p = 0;
    do {
      // Adds what the last pass covered, then rounds down to a multiple of 16.
      p = (p + n) & ~int64_t{15};
      n = 0;
      if (word(p) == 0 && word(p + 4) == 0x4C4C554Eu && word(p + 8) == 0x45484320u) marker = p;
      if (word(p) != 0xFFFFFFFFu) {
        p += 16;
        // In a do-while loop this jumps to the condition at the bottom, so the bound is checked
        // before the next paragraph is read.
        continue;
      }
      const int64_t start = p;
      int64_t length = 0;
      bool used = false;
      n = 4;
      do {
        const uint32_t w = word(p + n);
        n += 4;
        if (w != 0xFFFFFFFFu) {
          length = n - 4;
          // A used word at the start of a paragraph leaves p + n at 4 past it, and the next pass
          // resumes in that same paragraph. Otherwise one more paragraph is skipped.
          if ((p + n) % 16 != 4) p += 16;
          used = true;
          break;
        }
      } while (p + n < bound);
      if (!used) length = n;
      if (length > size) {
        size = length;
        addr = start;
      }
    } while (p + n < bound);
    // Here n is still the count of the last pass: 0 after a used paragraph, or the length of the
    // final run.
    if (n <= 256) addr = size = 0;
  }
};

TEST_F(UnoccupiedSpaceTest, FindsWhatTheWordByWordScanFinds) {
  // Random layouts of used words, zero words, region markers and erased runs
  // of every length and alignment, ending in a run or not.
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    // Sizes run from 700 to 3699 and need not be multiples of 4, so the bound may fall inside a
    // word.
    const size_t size = 700 + rng() % 3000;
    FirmwareComposer fw(size);
    fw.FlashSignature().StartupCode(300, 0x1234, 0x0800);
    for (size_t at = 512; at + 12 <= size;) {
      const uint32_t pick = rng() % 10;
      if (pick < 3) {
        const size_t run = std::min<size_t>(4 * (1 + rng() % 120), size - at);
        fw.Erased(at, run);
        at += run;
      } else if (pick < 4 && at % 16 == 0 && at + 16 <= size) {
        fw.RegionMarker(at);
        at += 16;
      } else {
        // The nonzero filler is 1 to 254, so this branch never writes an erased word by chance.
        fw.Fill(at, 4, pick < 6 ? 0x00 : static_cast<uint8_t>(1 + rng() % 254));
        at += 4 * (1 + rng() % 3);
      }
    }
    if (rng() % 2) {
      // Capped so that the erased tail never reaches below 512, where the signature and startup
      // code are.
      const size_t tail = std::min<size_t>(128 + 4 * (rng() % 200), size - 512);
      fw.Erased(size - tail, tail);
    }
    const PlainScan plain(fw.bytes());
    Scan(fw.bytes());
    ASSERT_EQ(state.FreeSpaceAddr, static_cast<uint32_t>(plain.addr)) << "round " << round;
    ASSERT_EQ(state.FreeSpaceSize, plain.size) << "round " << round;
    if (plain.marker != 0) {
      ASSERT_EQ(state.RegionPage, plain.marker / 256) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace mirvane
