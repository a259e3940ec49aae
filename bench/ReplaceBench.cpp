// A ready-made replacement on a 16 MiB firmware file, the whole Replace Image
// click: reading the stream and the firmware, writing in memory and the
// commit through a flushed temporary file. Next to it, the baseline of one
// such commit alone (write, fsync, rename) of the same bytes.

#include <benchmark/benchmark.h>

#include "commands/ChooseReplacement.h"
#include "commands/ReplacePicture.h"
#include "replace/Backup.h"
#include "firmware/AnalyseFirmware.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/DiskFiles.h"
#include "platform/WorkDir.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"
#include "support/TestSession.h"

namespace mirvane {
namespace {

using test::Bytes;

// 16 MiB of code-like bytes, a fragmented PAL picture with its sector table
// and reference record, and 1 MiB erased at the end.
Bytes Firmware16MiB() {
  constexpr size_t kSize = 16u << 20;
  test::FirmwareComposer fw(kSize);
  for (size_t k = 0; k < kSize; ++k) fw.bytes()[k] = static_cast<uint8_t>(0x90 + (k * 7) % 37);
  fw.FlashSignature().StartupCode(0x120, 0x1000, 0x2000).RegionMarker(0x30000).Erased(kSize - (1u << 20), 1u << 20);
  Bytes gap(32, 0x00);
  std::fill(gap.begin() + 8, gap.end(), 0x47);
  auto pal = fw.PlaceMpeg2(0x400020, test::ReadTestData("pal_720x576.m2v"),
                           {.gap = gap, .block_size = 2016, .zero_fill = 2, .b9_pairs = 2000});
  const uint32_t sectors = static_cast<uint32_t>(pal.stream_end - pal.stream_start) / 2048 + 1;
  const uint32_t first = static_cast<uint32_t>(pal.first_byte);
  fw.Pointers(0x600000, test::SectorPointers(first, sectors, 0x4000));
  fw.ReferenceRecord(0x600000 + 4 * sectors + 8, static_cast<uint16_t>(sectors),
                     test::FlashPointer(0x600000, first / 256, 0x4000));
  return fw.bytes();
}

template <bool kMove, bool kSwapped>
void BM_Replace(benchmark::State& st) {
  static const Bytes natural = Firmware16MiB();
  const Bytes original = kSwapped ? test::Swapped(natural) : natural;
  test::TempDir files;
  test::TestSession t;
  Session& session = t.session;
  const std::string firmware = files.Write("fw.img", original);
  test::RecordingFrontEnd ui;
  // Replace works from the bytes the analysis read, as after Open Firmware.
  const Bytes analysed_bytes =
      AnalyseFirmware(session.firmware, ui.Analysis(), t.files, firmware, session.work_dir).TakeBytes();
  ChooseReplacement(session, ui, files.Write("new.m2v", test::ReadTestData("ntsc_720x480.m2v")));
  ui.answers[Question::MoveIntoFreeSpace] = kMove;
  // The NTSC stream goes into a PAL picture: the format question is answered Yes.
  ui.answers[Question::ReplaceWithOtherFormat] = true;
  const FirmwareState analysed = session.firmware;
  const std::string copy_path = JoinPath(session.work_dir, work_file::kTmpBin);
  const Bytes working_copy = kSwapped ? ReadWholeFile(copy_path) : Bytes();
  DiskFiles& disk = t.files;

  for (auto _ : st) {
    // Restored through a flushed commit too, so that the timed commit does
    // not pay for writing back the restored bytes.
    st.PauseTiming();
    disk.Rename(disk.WriteTemporary(firmware, original), firmware);
    if (kSwapped) disk.Rename(disk.WriteTemporary(copy_path, working_copy), copy_path);
    // The restored file is another file with the same bytes: it is the one
    // analysed. Its original is made again each time, as on a first replacement.
    session.firmware = analysed;
    session.analysed.HoldBytes(analysed_bytes);
    session.firmware.Identity = disk.Status(firmware)->identity;
    session.firmware.Identity.content_hash = analysed.Identity.content_hash;
    disk.Remove(BackupName(firmware));
    disk.Remove(BackupRecordName(BackupName(firmware)));
    ui.log.clear();
    st.ResumeTiming();
    if (ReplacePicture(session, ui) != ReplaceOutcome::Replaced) st.SkipWithError("not replaced");
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(original.size()));
}

void BM_CommitBaseline(benchmark::State& st) {
  static const Bytes bytes = Firmware16MiB();
  test::TempDir files;
  const std::string target = files.Write("fw.bin", bytes);
  DiskFiles disk;
  for (auto _ : st) disk.Rename(disk.WriteTemporary(target, bytes), target);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_CommitBaseline)->Name("Replace16MiB/commit_baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replace<false, false>)->Name("Replace16MiB/in_place")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replace<true, false>)->Name("Replace16MiB/moved")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replace<true, true>)->Name("Replace16MiB/moved_byte_swapped")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mirvane
