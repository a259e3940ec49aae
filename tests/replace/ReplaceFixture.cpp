#include "ReplaceFixture.h"

#include <algorithm>
#include <filesystem>

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/WorkDir.h"
#include "commands/ChooseReplacement.h"
#include "commands/ReplacePicture.h"
#include "firmware/AnalyseFirmware.h"
#include "platform/DiskFiles.h"

namespace mirvane::test {

Bytes Gap32() {
  Bytes gap(32, 0x00);
  for (size_t k = 8; k < gap.size(); ++k) gap[k] = static_cast<uint8_t>(0x40 + k);
  return gap;
}

FirmwareComposer FlashImage(size_t size) {
  FirmwareComposer fw(size);
  // 7 and 37 share no factor, so the pattern takes all 37 values before it repeats: 0x90, 0x97,
  // 0x9E and so on. The size must reach past 0x30000, where the region marker goes.
  for (size_t k = 0; k < size; ++k) fw.bytes()[k] = static_cast<uint8_t>(0x90 + (k * 7) % 37);
  fw.FlashSignature().StartupCode(0x120, 0x1000, 0x2000).RegionMarker(0x30000);
  return fw;
}

uint32_t AddReference(FirmwareComposer& fw, const Mpeg2Placement& picture, uint32_t table) {
  const uint32_t first = static_cast<uint32_t>(picture.first_byte);
  // One more than the full 2048-byte sectors: a span of 5000 bytes gives 3 entries, and an exact
  // 4096 also gives 3.
  const uint32_t sectors = static_cast<uint32_t>(picture.stream_end - picture.stream_start) / 2048 + 1;
  fw.Pointers(table, SectorPointers(first, sectors, kBase));
  // The record starts 8 bytes behind the 4-byte entries: with 3 sectors and a table at 0x60000 it
  // lies at 0x60014.
  const uint32_t record = table + 4 * sectors + 8;
  fw.ReferenceRecord(record, static_cast<uint16_t>(sectors), FlashPointer(table, first / 256, kBase));
  return record;
}

Mpeg2Firmware ComposeMpeg2Firmware() {
  Mpeg2Firmware f{FlashImage(1u << 20), {}, {}, 0, 0};
  f.fw.Erased(0x2030, 0x20000 - 0x2030).Erased(f.fw.size() - 0x1000, 0x1000);
  f.pal = f.fw.PlaceMpeg2(0x40020, ReadTestData("pal_720x576.m2v"),
                          {.gap = Gap32(), .block_size = 2016, .zero_fill = 2, .b9_pairs = 2000});
  f.pal_record = AddReference(f.fw, f.pal, 0x60000);
  f.ntsc = f.fw.PlaceMpeg2(0x80000, ReadTestData("ntsc_720x480.m2v"), {.zero_fill = 2, .b9_pairs = 3000});
  f.ntsc_record = AddReference(f.fw, f.ntsc, 0x90000);
  return f;
}

Mpeg4Firmware ComposeMpeg4Firmware(bool swapped, bool with_size_record, bool with_pointer) {
  Mpeg4Firmware f{FlashImage(1u << 20), {}, 0, 0};
  f.fw.Erased(f.fw.size() - 0x20000, 0x20000);
  f.chunk = f.fw.PlaceMpeg4Chunk(0x40000, Mpeg4ChunkData(ReadTestData("pal_720x576.m4v")), swapped);
  // Set even when no size record is written, because the pointer's place is reckoned from it; the
  // pointer field stays 0 when there is none.
  f.size_record = static_cast<uint32_t>(f.chunk.stream_end) + 0x400;
  f.fw.Fill(f.chunk.stream_end, 0x400, 0x00);
  if (with_size_record)
    f.fw.SizeRecord(f.size_record, static_cast<uint32_t>(f.chunk.stream_end - f.chunk.stream_start));
  if (with_pointer) {
    f.pointer = f.size_record + 0x400;
    f.fw.PutU32(f.pointer, PlainPointer(static_cast<uint32_t>(f.chunk.stream_start), kBase));
  }
  return f;
}

size_t ExpectMpeg2Write(Bytes& fw, size_t at, bool moved, const Bytes& gap, size_t block, const Bytes& stream,
                        size_t fill_end) {
  auto put = [&](uint8_t b) {
    // Writing at the very end lengthens the buffer, so a layout that runs past the file shows up
    // as a longer result. The position must not start beyond the end.
    if (at == fw.size()) fw.push_back(b);
    else fw[at] = b;
    ++at;
  };
  if (moved)
    for (uint8_t b : gap) put(b);
  for (size_t k = 0; k < stream.size(); ++k) {
    // The gap goes in front of the byte that opens a new block, so with blocks of 2016 a stream of
    // 2016 bytes gets none and one of 2017 gets one before its last byte.
    if (k > 0 && block > 0 && k % block == 0)
      for (uint8_t b : gap) put(b);
    put(stream[k]);
  }
  for (int zeros = 0; zeros < 2 && at < fill_end; ++zeros) put(0x00);
  // A stream that already ended at or past fill_end gets no fill, and the position returned then
  // lies behind fill_end.
  for (uint8_t b = 0x01; at < fill_end; b = b == 0x01 ? 0xB9 : 0x01) put(b);
  return at;
}

void ReplaceTest::Load(const std::string& name, const Bytes& bytes, int row) {
  firmware = files.Write(name, bytes);
  std::filesystem::remove(firmware + ".orig");
  state = FirmwareState{};
  session.analysed.HoldBytes(AnalyseFirmware(state, ui.Analysis(), t.files, firmware, session.work_dir).TakeBytes());
  ASSERT_GE(state.PictureCount, row);
  session.selected = row - 1;
}

void ReplaceTest::Choose(const std::string& name, const Bytes& bytes) {
  ChooseReplacement(session, ui, files.Write(name, bytes));
}

ReplaceOutcome ReplaceTest::Replace(bool move, bool force) { return Replace(move, force, t.files); }

ReplaceOutcome ReplaceTest::Replace(bool move, bool force, Files& through) {
  ui.answers[Question::MoveIntoFreeSpace] = move;
  ui.answers[Question::ReplaceWithLongerStream] = force;
  ui.answers[Question::ReplaceWithOtherFormat] = other_format;
  ui.log.clear();
  ui.questions.clear();
  ui.messages.clear();
  // The same session, working through the given files.
  Session with_files(through, t.runner, session.work_dir);
  with_files.firmware = state;
  with_files.selected = session.selected;
  with_files.source = session.source;
  with_files.image_opened = session.image_opened;
  with_files.options = session.options;
  if (from_analysed_bytes) with_files.analysed.HoldBytes(session.analysed.HeldBytes());
  // The session keeps what the replacement left, also when it failed.
  struct KeepState {
    ReplaceTest& test;
    Session& with_files;
    ~KeepState() {
      test.state = with_files.firmware;
      test.session.selected = with_files.selected;
      if (test.from_analysed_bytes) test.session.analysed.HoldBytes(with_files.analysed.HeldBytes());
    }
  };
  ReplaceOutcome outcome;
  {
    KeepState keep{*this, with_files};
    outcome = ReplacePicture(with_files, ui);
  }
  // The analysis that follows a replacement goes to analysed_again.
  analysed_again.clear();
  const auto done = std::find(ui.log.begin(), ui.log.end(), std::string(kAllDone));
  if (done != ui.log.end()) {
    analysed_again.assign(done + 1, ui.log.end());
    ui.log.erase(done + 1, ui.log.end());
  }
  if (outcome == ReplaceOutcome::Replaced) ExpectStateOfTheFile();
  return outcome;
}

void ReplaceTest::ExpectStateOfTheFile() {
  const FirmwareState fresh = Reanalyse();
  EXPECT_EQ(state.PictureCount, fresh.PictureCount);
  EXPECT_EQ(state.FreeSpaceAddr, fresh.FreeSpaceAddr);
  EXPECT_EQ(state.FreeSpaceSize, fresh.FreeSpaceSize);
  EXPECT_EQ(state.Identity, fresh.Identity);
  for (int k = 0; k < fresh.PictureCount; ++k) {
    const PictureRecord& a = state.Pictures[static_cast<size_t>(k)];
    const PictureRecord& b = fresh.Pictures[static_cast<size_t>(k)];
    EXPECT_EQ(a.StreamStart, b.StreamStart) << "picture " << k + 1;
    EXPECT_EQ(a.DataSize, b.DataSize) << "picture " << k + 1;
    EXPECT_EQ(a.RefRecordAddr, b.RefRecordAddr) << "picture " << k + 1;
  }
  ASSERT_GE(analysed_again.size(), 2u);
  EXPECT_EQ(analysed_again[0], std::string(50, '=')) << "the firmware is analysed again, as Open Firmware does";
  if (analysed_again[analysed_again.size() - 2].find("could not be checked") != std::string::npos) return;
  EXPECT_EQ(ui.selected_row, session.selected + 1) << "the grid selects the replaced picture";
  EXPECT_EQ(analysed_again[analysed_again.size() - 2].rfind("Analysed again: the new picture is picture " +
                                                                std::to_string(session.selected + 1) + ", at 0x",
                                                            0),
            0u);
}

FirmwareState ReplaceTest::Reanalyse() {
  FirmwareState fresh;
  // A silent listener keeps this second analysis out of the window's log, which the tests compare
  // line by line.
  NullAnalysisListener quiet;
  AnalyseFirmware(fresh, quiet, t.files, firmware, session.work_dir);
  return fresh;
}

Bytes ReplaceTest::FirmwareBytes() const { return files.Read(BaseName(firmware)); }

std::string ReplaceTest::WorkingCopy() const { return JoinPath(session.work_dir, work_file::kTmpBin); }

}  // namespace mirvane::test
