// The analysis on firmware composed from real encoder output (tests/data).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "firmware/AnalyseFirmware.h"
#include "support/FirmwareComposer.h"
#include "platform/DiskFiles.h"
#include "support/RecordingFrontEnd.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;
using test::FirmwareComposer;
using test::ReadTestData;

TEST(RealStreams, MixedFirmwareNaturalAndByteSwapped) {
  const Bytes pal = ReadTestData("pal_720x576.m2v");
  const Bytes ntsc = ReadTestData("ntsc_720x480.m2v");
  const Bytes small = ReadTestData("small_176x144.m2v");
  const Bytes m4v = test::Mpeg4ChunkData(ReadTestData("ntsc_720x480.m4v"));

  FirmwareComposer fw(0x100000, 0x00);
  fw.FlashSignature().StartupCode(0x120, 0x1000, 0x2000).RegionMarker(0x8000).Erased(0xC0000, 0x40000);
  Bytes gap64(64, 0x33);
  std::fill_n(gap64.begin(), 8, 0x00);
  auto a = fw.PlaceMpeg2(0x10040, pal, {.gap = gap64, .block_size = 1984, .zero_fill = 2, .b9_pairs = 100});
  fw.PlaceMpeg2(0x30000, ntsc, {.zero_fill = 7, .after = 0x5A});
  auto c = fw.PlaceMpeg4Chunk(0x40000, m4v, true);
  fw.PutU32(c.stream_end + 0x20, test::PlainPointer(0x40000, 0x4000));
  auto d = fw.PlaceMpeg2(0x50000, small, {.zero_fill = 2, .after = 0x5A});
  // Picture 1's sector table and record, in flash form.
  const uint32_t sectors = static_cast<uint32_t>(a.stream_end - a.stream_start) / 2048 + 1;
  fw.Pointers(0x60000, test::SectorPointers(static_cast<uint32_t>(a.first_byte), sectors, 0x4000));
  fw.ReferenceRecord(0x60400, static_cast<uint16_t>(sectors),
                     test::FlashPointer(0x60000, static_cast<uint32_t>(a.first_byte) / 256, 0x4000));

  for (bool swapped : {false, true}) {
    // A byte-swapped dump of the same flash analyses to the same records.
    test::TempDir files, work;
    FirmwareState state;
    test::RecordingFrontEnd ui;
    DiskFiles disk;
    AnalyseFirmware(state, ui.Analysis(), disk, files.Write("fw.bin", swapped ? test::Swapped(fw.bytes()) : fw.bytes()), work.path());
    EXPECT_EQ(state.ByteSwapped, swapped);
    ASSERT_EQ(state.PictureCount, 4);
    const PictureRecord* p = state.Pictures.data();
    EXPECT_EQ(p[0].GapSize, 64);
    EXPECT_EQ(p[0].BlockSize, 1984);
    EXPECT_EQ(p[0].DataSize, static_cast<int32_t>(pal.size()));
    EXPECT_EQ(p[0].StreamEnd, a.stream_end);
    EXPECT_EQ(p[0].RefRecordAddr, 0x60400u);
    EXPECT_EQ(p[1].DataSize, static_cast<int32_t>(ntsc.size()));
    EXPECT_EQ(p[1].SpareSize, 5);
    EXPECT_EQ(p[1].FrameRate, 29.97);
    EXPECT_TRUE(p[2].ChunkSwapped);
    EXPECT_EQ(p[2].Width, 720);
    EXPECT_EQ(p[2].Height, 480);
    EXPECT_EQ(p[2].StreamEnd, c.stream_end);
    EXPECT_EQ(p[2].RefRecordAddr, c.stream_end + 0x20);
    EXPECT_EQ(p[3].StreamStart, d.stream_start);
    EXPECT_EQ(p[3].Width, 176);
    EXPECT_EQ(ui.Row(1).substr(0, 3), "1*\t");
    EXPECT_EQ(ui.Row(3), "3*\tMPEG4 Video  720x 480, 29.97 fps\t0x00040000\t" + std::to_string(p[2].DataSize) + " B (" +
                                 ui.Row(3).substr(ui.Row(3).find('(') + 1, 5) + " kB)\t0 B ( 0.00 kB)");
    EXPECT_THAT(ui.log, ::testing::Contains("Unoccupied space found at 0x000C0000, 255.88kB"));
  }
}

}  // namespace
}  // namespace mirvane
