// The analysis of whole firmware images in memory, each next to a baseline
// that reads the same bytes once.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <numeric>

#include "firmware/AnalyseFirmware.h"
#include "firmware/AnalysisListener.h"
#include "firmware/FirmwareImage.h"
#include "firmware/PictureSearch.h"
#include "firmware/UnoccupiedSpace.h"
#include "support/FirmwareComposer.h"
#include "platform/IoError.h"
#include "platform/DiskFiles.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;
using test::FirmwareComposer;

// 16 MiB of firmware-like bytes: code-like noise, 8 MPEG-2 pictures (half of
// them fragmented) with their sector tables and reference records, 8 MPEG-4
// chunks with size records and far pointers, a region marker, the start-up
// code and a 1 MiB erased area at the end.
Bytes RealisticFirmware() {
  constexpr size_t kSize = 16u << 20;
  FirmwareComposer fw(kSize);
  uint32_t noise = 12345;
  for (size_t k = 0; k < kSize; ++k) {
    noise = noise * 1103515245u + 12345u;
    fw.bytes()[k] = static_cast<uint8_t>((noise >> 16) | 1);  // no zero bytes: no false start codes
  }
  fw.FlashSignature().StartupCode(300, 0x2000, 0x4000).RegionMarker(0x8000).Erased(kSize - (1u << 20), 1u << 20);
  Bytes gap(32, 0x47);
  std::fill_n(gap.begin(), 8, 0x00);
  for (uint32_t k = 0; k < 16; ++k) {
    const uint32_t at = 0x100000 + k * 0xC0000;
    if (k % 2 == 0) {
      test::Mpeg2Layout layout{.zero_fill = 2, .b9_pairs = 500, .after = 0x5A};
      if (k % 4 == 0) layout = {.gap = gap, .block_size = 2016, .zero_fill = 2, .b9_pairs = 500, .after = 0x5A};
      auto placed = fw.PlaceMpeg2(at, test::SyntheticMpeg2(720, 576, 0x23, 60000), layout);
      const uint32_t table = static_cast<uint32_t>(placed.area_end + 64) & ~3u;
      const uint32_t sectors = static_cast<uint32_t>(placed.stream_end - placed.stream_start) / 2048 + 1;
      fw.Pointers(table, test::SectorPointers(static_cast<uint32_t>(placed.first_byte), sectors, 0x4000));
      fw.ReferenceRecord(table + 4 * sectors + 8, static_cast<uint16_t>(sectors),
                         test::FlashPointer(table, static_cast<uint32_t>(placed.first_byte) / 256, 0x4000));
    } else {
      auto chunk = fw.PlaceMpeg4Chunk(at, test::SyntheticMpeg4({}, 40000), false);
      const uint32_t n = static_cast<uint32_t>(chunk.stream_end - chunk.stream_start);
      fw.Fill(chunk.stream_end, 600, 0x00).SizeRecord(chunk.stream_end + 600, n);
      fw.PutU32(chunk.stream_end + 700, test::PlainPointer(at, 0x4000));
    }
  }
  return fw.bytes();
}

// 8 MiB of sequence headers without an end code, behind 64 bytes of code.
Bytes EndlessHeaders() {
  Bytes bytes(8u << 20);
  for (size_t k = 0; k < bytes.size(); k += 4) {
    bytes[k] = 0x00, bytes[k + 1] = 0x00, bytes[k + 2] = 0x01, bytes[k + 3] = 0xB3;
  }
  std::fill_n(bytes.begin(), 64, 0x11);
  return bytes;
}

// 8 MiB of "00dc" tags whose size bytes are zero.
Bytes EmptyChunkTags() {
  Bytes bytes(8u << 20);
  const uint8_t tag[8] = {'0', '0', 'd', 'c', 0, 0, 0, 0};
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = tag[k % 8];
  return bytes;
}

// One chunk near the start whose start-code search runs to the end.
Bytes RunawayChunk() {
  Bytes bytes(8u << 20, 0x11);
  const uint8_t tag[8] = {'0', '0', 'd', 'c', 0x10, 0, 0, 0};
  std::copy(tag, tag + 8, bytes.begin() + 0x1000);
  return bytes;
}

void Analyse(const FirmwareImage& image) {
  FirmwareState state;
  NullAnalysisListener listener;
  state.FirstWord = static_cast<int16_t>(image.U16(0));
  try {
    FindUnoccupiedSpace(state, listener, image);
    SearchPictures(state, listener, image);
  } catch (const IoError&) {
    // Hostile files may end in a read past the end; the time counts.
  }
  benchmark::DoNotOptimize(state.PictureCount);
}

void Baseline(const FirmwareImage& image) {
  const uint8_t* p = image.data();
  uint64_t sum = std::accumulate(p, p + image.size(), uint64_t{0});
  benchmark::DoNotOptimize(sum);
}

template <Bytes (*Make)(), bool kBaseline>
void BM_Image(benchmark::State& st) {
  static const FirmwareImage image("bench.bin", Make());
  for (auto _ : st) kBaseline ? Baseline(image) : Analyse(image);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * image.size());
}

// Loading included: the whole analysis of a firmware file as Open Firmware
// runs it (read, hash, byte order, both searches), next to reading the same
// file once through a small buffer, as `cat` does. The file stays in the
// page cache.
const std::string& RealisticFirmwareFile() {
  static const test::TempDir dir;
  static const std::string path = dir.Write("bench.bin", RealisticFirmware());
  return path;
}

void BM_FileAnalysis(benchmark::State& st) {
  const std::string& path = RealisticFirmwareFile();
  static const test::TempDir work;
  DiskFiles files;
  for (auto _ : st) {
    FirmwareState state;
    NullAnalysisListener listener;
    const FirmwareImage image = AnalyseFirmware(state, listener, files, path, work.path());
    benchmark::DoNotOptimize(state.PictureCount);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * (16 << 20));
}

void BM_FileRead(benchmark::State& st) {
  const std::string& path = RealisticFirmwareFile();
  std::vector<uint8_t> buffer(128 << 10);
  for (auto _ : st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * (16 << 20));
}

BENCHMARK(BM_FileRead)->Name("File16MiB/read like cat")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAnalysis)->Name("File16MiB/open firmware")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image<RealisticFirmware, true>)->Name("Firmware16MiB/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image<RealisticFirmware, false>)->Name("Firmware16MiB/analysis")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image<EndlessHeaders, true>)->Name("EndlessHeaders8MiB/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image<EndlessHeaders, false>)->Name("EndlessHeaders8MiB/analysis")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image<EmptyChunkTags, true>)->Name("EmptyChunkTags8MiB/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image<EmptyChunkTags, false>)->Name("EmptyChunkTags8MiB/analysis")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image<RunawayChunk, true>)->Name("RunawayChunk8MiB/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image<RunawayChunk, false>)->Name("RunawayChunk8MiB/analysis")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mirvane
