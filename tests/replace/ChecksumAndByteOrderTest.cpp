/*
 * Checks two steps that change firmware bytes in place and report to a log: filling in the
 * checksum at the end of an image file, and exchanging the bytes of each pair. IsImageFile decides
 * by the last extension alone, so a directory named x.img does not count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "replace/ImageChecksum.h"
#include "replace/RestoreByteOrder.h"
#include "support/FirmwareComposer.h"

namespace mirvane {
namespace {

using test::Bytes;
using ::testing::ElementsAre;

TEST(ImageChecksum, OnlyImgFilesInAnyCase) {
  for (const char* name : {"dump.img", "dump.IMG", "/d/x.bin/dump.Img"}) EXPECT_TRUE(IsImageFile(name)) << name;
  for (const char* name : {"dump.bin", "dump.rom", "img", "/d/x.img/dump", "dump.img.bak"})
    EXPECT_FALSE(IsImageFile(name)) << name;
}

// In these cases an odd length ends in one checksum byte and an even length in two equal ones,
// which are left out of the sum: 1 + 2 + 3 + 4 = 0x0A. With two bytes nothing is left to add, so
// both become 0.
TEST(ImageChecksum, SumOfTheCoveredBytesFillsTheLastOneOrTwo) {
  struct Case {
    Bytes before, after;
  } cases[] = {
      {{0x01, 0x02, 0x03, 0x04, 0xFF}, {0x01, 0x02, 0x03, 0x04, 0x0A}},
      {{0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF}, {0x01, 0x02, 0x03, 0x04, 0x0A, 0x0A}},
      {{0xFF, 0xFF, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0x00, 0x00, 0xFE}},  // 0x1FE keeps its low 8 bits
      {{0x33, 0x44}, {0x00, 0x00}},
  };
  for (Case& c : cases) {
    std::vector<std::string> log;
    UpdateImageChecksum(c.before, log);
    EXPECT_EQ(c.before, c.after);
    EXPECT_THAT(log, ElementsAre("Calculating new CRC for the image file...", "Done! New CRC byte is written."));
  }
}

TEST(RestoreByteOrder, ExchangesEveryPairAndKeepsAnOddLastByte) {
  std::vector<std::string> log;
  Bytes even = {0xFA, 0xA1, 0x01, 0x02};
  RestoreByteOrder(even, log);
  EXPECT_EQ(even, (Bytes{0xA1, 0xFA, 0x02, 0x01}));
  EXPECT_THAT(log, ElementsAre("Wait, the swapped firmware is rewritten now..."));
  // Not shorter than the working copy: the unpaired byte stays as it is.
  Bytes odd = {0xFA, 0xA1, 0x01, 0x02, 0x77};
  RestoreByteOrder(odd, log);
  EXPECT_EQ(odd, (Bytes{0xA1, 0xFA, 0x02, 0x01, 0x77}));
}

}  // namespace
}  // namespace mirvane
