// The pointer rewrite on small in-memory targets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "replace/RewriteReference.h"
#include "support/FirmwareComposer.h"

namespace mirvane {
namespace {

using test::Bytes;
using ::testing::ElementsAre;

// Calls RewriteReference on targets filled with one byte value, so that each byte it writes stands
// out, and then checks the structures, the free area and the log. A moved MPEG-2 picture gets a
// table of 4-byte sector pointers plus a 6-byte record holding the sector count and the table's
// address. An MPEG-4 picture gets a 4-byte chunk pointer and, where one was found, a 5-byte size
// record. A move also takes the used bytes off the free area. The last test calls the helpers that
// fit large values into these fields.
Bytes At(const WriteTarget& target, size_t at, size_t n) {
  return Bytes(target.bytes().begin() + static_cast<std::ptrdiff_t>(at),
               target.bytes().begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Lowest byte first: 0x40200030 becomes 30 00 20 40, which reads as offset 0x0030 and segment
// 0x4020.
Bytes Le32(const std::vector<uint32_t>& values) {
  Bytes out;
  for (uint32_t v : values)
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
  return out;
}

PictureRecord MovedMpeg2(uint32_t ref) {
  PictureRecord r;
  r.Kind = StreamKind::Mpeg2;
  r.RefRecordAddr = ref;
  return r;
}

TEST(RewriteReference, Mpeg2MovedTableNearItsArea) {
  WriteTarget target("fw.bin", Bytes(0x4000, 0xFF));
  FreeSpace free{0x2030, 0x10000};
  std::vector<std::string> log;
  // The area starts at 0x2030 and the table follows its sectors: (0x3830 - 0x2030) / 2048 = 3
  // entries. A segment counts 256 bytes, so 0x4020:0x0830 is firmware offset 0x2830 above the base
  // segment 0x4000.
  RewriteReference(target, Placement::Moved, MovedMpeg2(0x100), {.TablePosition = 0x3830}, 0x4000, free, log);
  EXPECT_EQ(At(target, 0x3830, 12), (Bytes{0x30, 0x00, 0x20, 0x40, 0x30, 0x08, 0x20, 0x40, 0x30, 0x10, 0x20, 0x40}));
  EXPECT_EQ(At(target, 0x383C, 4), Bytes(4, 0xFF));
  // Count 3, then the table as segment 0x4020 (the area's page) offset 0x1830.
  EXPECT_EQ(At(target, 0x100, 6), (Bytes{0x03, 0x00, 0x30, 0x18, 0x20, 0x40}));
  // The table ends at 0x383C and the free area restarts at the next multiple of 16; the four bytes
  // skipped stay unwritten, as checked above.
  EXPECT_EQ(free.Addr, 0x3840u);
  EXPECT_EQ(free.Size, 0x10000 - 0x1810);
  EXPECT_TRUE(log.empty());
}

TEST(RewriteReference, Mpeg2MovedTableFarFromItsArea) {
  // 40 sectors from a page boundary: entry 32 wraps to offset 0 of a segment
  // 256 higher, and the table ends more than 64 KiB past the area's start.
  const uint32_t a = 0x10000;
  const uint32_t table = a + 40 * 2048;
  WriteTarget target("fw.bin", Bytes(0x30000, 0xFF));
  FreeSpace free{a, 0x20000};
  std::vector<std::string> log;
  RewriteReference(target, Placement::Moved, MovedMpeg2(0x200), {.TablePosition = table}, 0x4000, free, log);
  EXPECT_EQ(At(target, table, 160), Le32(test::SectorPointers(a, 40, 0x4000)));
  // Sector 32 lies at 0x20000, hence segment 0x4200; the entries before it use segment 0x4100 with
  // offsets up to 0xF800.
  EXPECT_EQ(At(target, table + 4 * 32, 4), (Bytes{0x00, 0x00, 0x00, 0x42}));
  // Plain form of the table's offset 0x24000: segment 0x4240, offset 0.
  EXPECT_EQ(At(target, 0x200, 6), (Bytes{40, 0, 0x00, 0x00, 0x40, 0x42}));
  // The table ends at 0x240A0, already a multiple of 16, and the free area still starts a full 16
  // bytes later.
  EXPECT_EQ(free.Addr, 0x240B0u);
}

TEST(RewriteReference, Mpeg2MovedTableAtTheLimitOfTheNearForm) {
  // The near form keeps the segment of the area's page, here 0x4020, so the table's offset must
  // fit 16 bits. With 31 sectors it is 0xF830; with 32 it would be 0x10030.
  struct Case {
    uint32_t sectors;
    uint32_t pointer;
  } cases[] = {
      {31, test::FlashPointer(0x2030 + 31 * 2048, 0x20, 0x4000)},  // ends 63,612 bytes past the start
      {32, test::PlainPointer(0x2030 + 32 * 2048, 0x4000)},        // ends 65,664 bytes past it
  };
  for (const Case& c : cases) {
    WriteTarget target("fw.bin", Bytes(0x20000, 0xFF));
    FreeSpace free{0x2030, 0x18000};
    std::vector<std::string> log;
    RewriteReference(target, Placement::Moved, MovedMpeg2(0x100), {.TablePosition = 0x2030 + c.sectors * 2048},
                     0x4000, free, log);
    EXPECT_EQ(At(target, 0x102, 4), Le32({c.pointer})) << c.sectors;
  }
}

// The record address 0x10 lies inside the target, so a rewrite of the count or the pointer would
// show among the 0xEE bytes.
TEST(RewriteReference, Mpeg2InPlaceWritesNothing) {
  WriteTarget target("fw.bin", Bytes(0x100, 0xEE));
  FreeSpace free{0x80, 0x40};
  std::vector<std::string> log;
  RewriteReference(target, Placement::InPlace, MovedMpeg2(0x10), {}, 0x4000, free, log);
  EXPECT_EQ(target.bytes(), Bytes(0x100, 0xEE));
  EXPECT_EQ(free.Addr, 0x80u);
  EXPECT_TRUE(log.empty());
}

// A size record, when found, sits right at AreaEnd; otherwise its address is 0.
PictureRecord Mpeg4(uint32_t start, uint32_t area_end, uint32_t ref, bool size_record) {
  PictureRecord r;
  r.Kind = StreamKind::Mpeg4;
  r.StreamStart = start;
  r.AreaEnd = area_end;
  r.RefRecordAddr = ref;
  r.SizeRecordFound = size_record;
  r.SizeRecordAddr = size_record ? r.AreaEnd : 0;
  return r;
}

// N is the stream length plus 8 header bytes, made even: 5,001 + 8 + 1 = 5,010. The record holds N
// / 2048 + 1 in three bytes and N % 2048 in two, so an exact multiple counts one sector more with
// 0 bytes in it: 4,088 + 8 = 4,096 gives 3 and 0.
TEST(RewriteReference, Mpeg4InPlace) {
  struct Case {
    const char* name;
    PictureRecord picture;
    uint32_t length;
    Bytes size_record;  // at 0x800, where AreaEnd lies
    Bytes pointer;      // at 0x900
  } cases[] = {
      // N = 5,010: 3 sectors, 914 bytes in the last.
      {"odd length", Mpeg4(0x1230, 0x800, 0x900, true), 5001, {3, 0, 0, 0x92, 0x03}, {0x30, 0x00, 0x12, 0x40}},
      {"exact multiple of 2048", Mpeg4(0x1230, 0x800, 0x900, true), 4088, {3, 0, 0, 0, 0}, {0x30, 0x00, 0x12, 0x40}},
      // AreaEnd = StreamEnd: those bytes belong to whatever follows the chunk.
      {"no size record matched", Mpeg4(0x1230, 0x800, 0x900, false), 5001, Bytes(5, 0xEE), {0x30, 0x00, 0x12, 0x40}},
      {"no pointer known", Mpeg4(0x1230, 0x800, 0, true), 5001, {3, 0, 0, 0x92, 0x03}, Bytes(4, 0xEE)},
  };
  for (const Case& c : cases) {
    WriteTarget target("fw.bin", Bytes(0x1000, 0xEE));
    FreeSpace free{0xA00, 0x400};
    std::vector<std::string> log;
    RewriteReference(target, Placement::InPlace, c.picture, {.ChunkEnd = 0x700, .Length = c.length}, 0x4000, free,
                     log);
    EXPECT_EQ(At(target, 0x800, 5), c.size_record) << c.name;
    EXPECT_EQ(At(target, 0x900, 4), c.pointer) << c.name;
    EXPECT_THAT(log, ElementsAre("Recreating Structure, pointed to the picture...")) << c.name;
    EXPECT_EQ(free.Addr, 0xA00u) << c.name;
    Bytes rest = target.bytes();
    // The higher range goes first; erasing at 0x800 before it would shift the pointer's bytes down
    // by five.
    rest.erase(rest.begin() + 0x900, rest.begin() + 0x904);
    rest.erase(rest.begin() + 0x800, rest.begin() + 0x805);
    EXPECT_EQ(rest, Bytes(0x1000 - 9, 0xEE)) << c.name;
  }
}

TEST(RewriteReference, Mpeg4MovedPointsToTheAreaAndAdvancesIt) {
  WriteTarget target("fw.bin", Bytes(0x10000, 0xEE));
  FreeSpace free{0x9000, 0x4000};
  std::vector<std::string> log;
  RewriteReference(target, Placement::Moved, Mpeg4(0x1230, 0x800, 0x900, true), {.ChunkEnd = 0x9A25, .Length = 2586},
                   0x4000, free, log);
  // The pointer takes the area's start from before the advance: 0x9000 is segment 0x4090, offset
  // 0.
  EXPECT_EQ(At(target, 0x900, 4), (Bytes{0x00, 0x00, 0x90, 0x40}));
  EXPECT_EQ(At(target, 0x800, 5), (Bytes{2, 0, 0, 0x22, 0x02}));  // N = 2,594
  EXPECT_EQ(free.Addr, 0x9A30u);
  EXPECT_EQ(free.Size, 0x4000 - 0xA30);
  EXPECT_THAT(log, ElementsAre("Recreating Structure, pointed to the picture...", "New FreeSpaceAddr= 00009A30"));
}

// A sector count above 16 bits is capped, while a size record's count above 255 is carried into
// the next bytes; both leave a log line.
TEST(RewriteReference, ValuesBeyondTheirFieldsStayInsideTheStructure) {
  std::vector<std::string> log;
  EXPECT_EQ(FitSectorCount(65535, log), 65535);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(FitSectorCount(70000, log), 65535);
  EXPECT_THAT(log, ElementsAre("The picture takes 70000 sectors, more than its sector count can hold: 65535 written."));

  log.clear();
  // The largest N whose count still fits one byte: 254 full sectors and 2,047 bytes, so count 255
  // and 0x07FF.
  EXPECT_EQ(SizeRecordFor(255 * 2048 - 1, log), (std::array<uint8_t, 5>{255, 0, 0, 0xFF, 0x07}));
  EXPECT_TRUE(log.empty());
  // 600,000 bytes: 293 sectors, 1,984 bytes in the last.
  EXPECT_EQ(SizeRecordFor(600000, log), (std::array<uint8_t, 5>{0x25, 0x01, 0x00, 0xC0, 0x07}));
  EXPECT_THAT(log, ElementsAre("The picture takes 293 sectors, more than the size record's first byte can hold: "
                               "written over its first three bytes."));
}

}  // namespace
}  // namespace mirvane
