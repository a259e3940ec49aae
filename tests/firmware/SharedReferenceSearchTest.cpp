// The records of all pictures, looked up in one shared pass after the scan,
// are those of looking up each picture on its own when it is found: its own
// page, then the previous picture's page, then a rewritten record.

#include <gtest/gtest.h>

#include "firmware/AnalyseFirmware.h"
#include "firmware/ReferenceLocator.h"
#include "platform/DiskFiles.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;
using test::FirmwareComposer;
using test::FlashPointer;
constexpr uint32_t kBase = 0x4000;

// The lookup of one picture on its own, in the order the discovery made it.
uint32_t OneByOne(const FirmwareState& state, const FirmwareImage& image, int row) {
  const PictureRecord& r = state.Pictures[static_cast<size_t>(row)];
  const uint32_t first_byte = r.StreamStart - static_cast<uint32_t>(r.GapSize);
  if (uint32_t record = LocateReference(state, image, r.StreamStart, r.StreamEnd, first_byte, r.GapSize))
    return record;
  if (row > 0) {
    const PictureRecord& p = state.Pictures[static_cast<size_t>(row - 1)];
    if (uint32_t record = LocateReference(state, image, r.StreamStart, r.StreamEnd,
                                          p.StreamStart - static_cast<uint32_t>(p.GapSize), r.GapSize))
      return record;
  }
  return LocateRewrittenReference(state, image, r.StreamStart, r.StreamEnd, r.GapSize);
}

struct Layout {
  Bytes bytes;
  std::vector<uint32_t> expected;  // RefRecordAddr by row
};

FirmwareComposer Flash(size_t size) {
  FirmwareComposer fw(size, 0x11);
  fw.FlashSignature().StartupCode(0x120, 0x1000, 0x200).RegionMarker(0x8000);
  return fw;
}

test::Mpeg2Placement Picture(FirmwareComposer& fw, uint32_t at) {
  return fw.PlaceMpeg2(at, test::SyntheticMpeg2(720, 576, 0x23, 3000), {.zero_fill = 2, .after = 0x5A});
}

uint16_t Count(const test::Mpeg2Placement& p) {
  return static_cast<uint16_t>((p.stream_end - p.stream_start) / 2048 + 1);
}

uint32_t Fb(const test::Mpeg2Placement& p) { return static_cast<uint32_t>(p.first_byte); }

// A sector table for `p` at `table` relative to `page`, and its record.
void Reference(FirmwareComposer& fw, const test::Mpeg2Placement& p, uint32_t table, uint32_t record, uint32_t page,
               uint16_t count) {
  fw.PutU32(table, FlashPointer(Fb(p), page, kBase));
  fw.ReferenceRecord(record, count, FlashPointer(table, page, kBase));
}

Layout SharedCandidates() {
  // Pictures whose tables all lie behind the last one, in reverse order, so
  // every search passes over the others' tables; decoys of the first table
  // word at an odd offset and before its picture; a count with a wrong
  // pointer before the third record. The fourth picture's own table has no
  // record; the one relative to the third picture's page, far behind, has:
  // the shared pass, over once every own table is found, has not reached it.
  FirmwareComposer fw = Flash(0x80000);
  auto a = Picture(fw, 0x10000), b = Picture(fw, 0x20000), c = Picture(fw, 0x30000), d = Picture(fw, 0x38000);
  Reference(fw, a, 0x60200, 0x60300, Fb(a) / 256, Count(a));
  Reference(fw, b, 0x60100, 0x60380, Fb(b) / 256, Count(b));
  Reference(fw, c, 0x60000, 0x60400, Fb(c) / 256, Count(c));
  fw.PutU32(0x50001, FlashPointer(Fb(a), Fb(a) / 256, kBase));
  fw.PutU32(0x9000, FlashPointer(Fb(a), Fb(a) / 256, kBase));
  fw.PutU16(0x603F0, Count(c)).PutU32(0x603F2, 0x12345678);
  fw.PutU32(0x61000, FlashPointer(Fb(d), Fb(d) / 256, kBase));
  Reference(fw, d, 0x70000, 0x70100, Fb(c) / 256, Count(d));
  return {fw.bytes(), {0x60300, 0x60380, 0x60400, 0x70100}};
}

Layout MissingAndPreviousPage() {
  // The second picture has no table (every search runs to the end of the
  // file); the third's table is relative to the second's page.
  FirmwareComposer fw = Flash(0x80000);
  auto a = Picture(fw, 0x10000), b = Picture(fw, 0x18000), c = Picture(fw, 0x20000);
  Reference(fw, a, 0x40000, 0x40100, Fb(a) / 256, Count(a));
  Reference(fw, c, 0x41000, 0x41100, Fb(b) / 256, Count(c));
  return {fw.bytes(), {0x40100, 0, 0x41100}};
}

Layout RewrittenAndMpeg4Between() {
  // A record that keeps the count of an older stream (found as a rewritten
  // one), an MPEG-4 chunk between two MPEG-2 pictures (the previous picture
  // of the third), and a last picture whose stream ends 6 or 7 bytes before the
  // end of the file (its table word is read at that one place only).
  FirmwareComposer fw = Flash(0x60000);
  auto a = Picture(fw, 0x10000);
  Reference(fw, a, 0x40000, 0x40100, Fb(a) / 256, static_cast<uint16_t>(Count(a) + 3));
  fw.PlaceMpeg4Chunk(0x20000, test::SyntheticMpeg4({}, 2000), false);
  auto c = Picture(fw, 0x30000);
  Reference(fw, c, 0x41000, 0x41100, 0x20000 / 256, Count(c));
  auto d = Picture(fw, 0x50000);
  const size_t size = (d.stream_end + 7) & ~size_t{1};  // even: a byte-swapped dump has whole words
  return {Bytes(fw.bytes().begin(), fw.bytes().begin() + static_cast<std::ptrdiff_t>(size)), {0x40100, 0, 0x41100, 0}};
}

class SharedReferenceSearchTest : public ::testing::Test {
 protected:
  // Analyses the bytes from a file (a byte-swapped dump is normalised on
  // loading) and compares each MPEG-2 picture's record with its lookup on
  // its own.
  void Check(const Bytes& file_bytes, const std::vector<uint32_t>& expected) {
    FirmwareState state;
    test::RecordingFrontEnd ui;
    const FirmwareImage image =
        AnalyseFirmware(state, ui.Analysis(), disk, dir.Write("fw.bin", file_bytes), work.path());
    ASSERT_EQ(state.PictureCount, static_cast<int>(expected.size()));
    for (int row = 0; row < state.PictureCount; ++row) {
      SCOPED_TRACE(row + 1);
      const PictureRecord& r = state.Pictures[static_cast<size_t>(row)];
      EXPECT_EQ(r.RefRecordAddr, expected[static_cast<size_t>(row)]);
      if (r.Kind == StreamKind::Mpeg2) {
        EXPECT_EQ(r.RefRecordAddr, OneByOne(state, image, row));
      }
      // The grid row reports the record found.
      EXPECT_EQ(ui.Row(row + 1).find('*') != std::string::npos, r.RefRecordAddr != 0);
    }
  }

  test::TempDir dir, work;
  DiskFiles disk;
};

TEST_F(SharedReferenceSearchTest, SameRecordsAsOneByOne) {
  struct Case {
    const char* name;
    Layout (*compose)();
  } cases[] = {
      {"tables behind every picture, decoys", SharedCandidates},
      {"missing table, previous picture's page", MissingAndPreviousPage},
      {"rewritten record, MPEG-4 between, end of file", RewrittenAndMpeg4Between},
  };
  for (const Case& c : cases) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (swapped ? ", byte-swapped dump" : ""));
      const Layout l = c.compose();
      Check(swapped ? test::Swapped(l.bytes) : l.bytes, l.expected);
    }
  }
}

}  // namespace
}  // namespace mirvane
