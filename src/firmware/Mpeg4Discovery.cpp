#include "firmware/Mpeg4Discovery.h"

#include <algorithm>

#include "firmware/ByteSearch.h"
#include "firmware/FarPointer.h"
#include "firmware/Mpeg4Chunk.h"
#include "firmware/NumberFormat.h"
#include "firmware/PictureReport.h"
#include "firmware/SizeRecord.h"

namespace mirvane {
namespace {

// Fills the header buffer in byte pairs from `from` (pairs exchanged for a
// swapped chunk) until the buffer bytes t-2..t+1 hold the video object plane
// start code 00 00 01 B6 right after the pair at t, t+1. Returns the header
// size t + 2, or 0 when the buffer filled up without it.
int32_t ReadHeader(PictureScan& scan, int64_t from, bool swapped) {
  std::array<uint8_t, 64>& h = scan.header;
  for (int t = 0; t < 64; t += 2) {
    const uint8_t first = scan.image.U8(from + t);
    const uint8_t second = scan.image.U8(from + t + 1);
    h[static_cast<size_t>(t)] = swapped ? second : first;
    h[static_cast<size_t>(t) + 1] = swapped ? first : second;
    if (t >= 4 && h[t - 2] == 0x00 && h[t - 1] == 0x00 && h[t] == 0x01 && h[t + 1] == 0xB6)
      return t + 2;
  }
  return 0;
}

}  // namespace

LayerSize ReadLayerSize(const uint8_t* h) {
  int a = 0;
  uint32_t verid = 0;
  if (ReadBits(h, 41, 1) == 1) {  // is_object_layer_identifier
    verid = ReadBits(h, 42, 4);
    a = 7;
  }
  if (ReadBits(h, 42 + a, 4) == 15) a += 16;  // extended PAR
  if (ReadBits(h, 46 + a, 1) == 1) a += ReadBits(h, 50 + a, 1) == 1 ? 83 : 4;  // vol_control
  if (ReadBits(h, 47 + a, 2) == 3 && verid != 1) a += 4;  // grayscale shape extension
  const uint32_t resolution = ReadBits(h, 50 + a, 16);
  if (ReadBits(h, 67 + a, 1) == 1) a += SignificantBits(resolution);  // fixed_vop_rate
  return {static_cast<int32_t>(ReadBits(h, 69 + a, 13)), static_cast<int32_t>(ReadBits(h, 83 + a, 13))};
}

namespace {

// A chunk that a replacement moved into the erased area lies at a multiple
// of 16, its even end followed by erased bytes up to the next multiple of 16
// (where the area went on), and the firmware's pointer to it and its size
// record stay where they were: before it, the size record between the old
// chunk (an earlier picture) and the pointer. Only such a chunk is looked up
// backwards, and only after the search behind it found nothing, so a firmware
// nobody changed is analysed as before. The room stays the chunk itself.
void FindMovedChunkStructures(const PictureScan& scan, PictureRecord& r, uint32_t pointer, uint32_t size_pattern) {
  const FirmwareImage& image = scan.image;
  if (r.StreamStart % 16 != 0 || r.StreamStart < 4) return;
  const int64_t tail_end = (int64_t{r.StreamEnd} & ~int64_t{15}) + 16;
  if (tail_end > image.size()) return;
  for (int64_t x = r.StreamEnd; x < tail_end; ++x)
    if (image.data()[x] != 0xFF) return;
  const std::optional<int64_t> at = FindLastWord(image.data(), 0, int64_t{r.StreamStart} - 4, pointer);
  if (!at) return;
  r.RefRecordAddr = static_cast<uint32_t>(*at);
  int64_t window = 0;  // from the end of the last earlier picture that ends before the pointer
  for (int k = 0; k < scan.found && k < kPictureTableSize; ++k) {
    const PictureRecord& earlier = scan.state.Pictures[static_cast<size_t>(k)];
    if (earlier.StreamEnd <= *at) window = std::max<int64_t>(window, earlier.StreamEnd);
  }
  if (*at - 4 < window) return;
  if (std::optional<int64_t> record = FindLastWord(image.data(), window, *at - 4, size_pattern)) {
    r.SizeRecordFound = true;
    r.SizeRecordAddr = static_cast<uint32_t>(*record);
  }
}

}  // namespace

int SignificantBits(uint32_t v) {
  int n = 1;
  while (v >> n) ++n;
  return n;
}

uint32_t ReadBits(const uint8_t* buffer, int bit, int n) {
  uint32_t v = 0;
  for (int k = bit; k < bit + n; ++k) v = v << 1 | ((buffer[k / 8] >> (7 - k % 8)) & 1u);
  return v;
}

Discovery DiscoverMpeg4Picture(PictureScan& scan, int64_t p, int64_t& pos) {
  const FirmwareImage& image = scan.image;
  FirmwareState& state = scan.state;
  const uint8_t* window = image.data() + p;
  const bool natural = std::equal(kNaturalChunkTag.begin(), kNaturalChunkTag.end(), window);
  const bool swapped = std::equal(kSwappedChunkTag.begin(), kSwappedChunkTag.end(), window);
  if (!natural && !swapped) return Discovery::NotAPicture;
  // Chunks of 16 MiB or more are not pictures.
  if (image.U8(swapped ? p + 6 : p + 7) != 0) return Discovery::NotAPicture;

  PictureRecord& r = scan.Entry();
  r.ChunkSwapped = swapped;
  r.StreamStart = static_cast<uint32_t>(p);
  image.Need(p + 4, 4);
  const uint32_t size = DecodeChunkLength(image.data() + p + 4, swapped);
  r.StreamEnd = r.StreamStart + 8 + size;
  if (r.StreamEnd % 2 != 0) ++r.StreamEnd;

  // The video object start code, searched without regard to the chunk's end.
  StartCodeCache& vo_start = swapped ? scan.vo_start_swapped : scan.vo_start_natural;
  const int64_t layer = vo_start.Find(p + 8) + 4;
  const int32_t header_size = ReadHeader(scan, layer, swapped);
  if (header_size == 0) return Discovery::SearchEnded;
  r.HeaderSize = header_size;
  r.DataSize = static_cast<int32_t>(r.StreamEnd - r.StreamStart - static_cast<uint32_t>(r.HeaderSize) - 8);

  const LayerSize layer_size = ReadLayerSize(scan.header.data());
  r.Width = layer_size.width;
  r.Height = layer_size.height;
  r.FrameRate = r.Height == 480 ? 29.97 : 25.0;

  // Behind the chunk: the far pointer to it, and before that the size
  // records of its room (the last one counts). Windows are read from
  // StreamEnd up to FreeSpaceAddr, at least the one at StreamEnd.
  const uint32_t pointer = PlainPointer(r.StreamStart, state.FlashSegmentBase);
  const uint32_t length = r.StreamEnd - r.StreamStart;
  const uint32_t size_pattern = SizeRecordWord(length);
  const int64_t first = r.StreamEnd;
  const int64_t last = std::max<int64_t>(first, state.FreeSpaceAddr);
  image.Need(first, 4);
  const int64_t readable = std::min(last, image.size() - 4);
  std::optional<int64_t> found_pointer = FindWord(image.data(), first, readable, pointer);
  if (!found_pointer && readable < last) image.Need(readable + 1, 4);  // the window passes the end
  r.AreaEnd = r.StreamEnd;
  r.SizeRecordFound = false;
  r.SizeRecordAddr = 0;
  r.RefRecordAddr = 0;
  if (found_pointer) {
    r.RefRecordAddr = static_cast<uint32_t>(*found_pointer);
    if (std::optional<int64_t> record = FindLastWord(image.data(), first, *found_pointer, size_pattern)) {
      r.AreaEnd = static_cast<uint32_t>(*record);
      r.SizeRecordFound = true;
      r.SizeRecordAddr = r.AreaEnd;
    }
  } else {
    FindMovedChunkStructures(scan, r, pointer, size_pattern);
  }
  r.SpareSize = static_cast<int32_t>(r.AreaEnd - r.StreamEnd);
  r.Kind = StreamKind::Mpeg4;

  if (scan.TableFull()) {
    ReportTableFull(scan);
    return Discovery::SearchEnded;
  }
  state.PicturesFound = true;
  const int n = scan.found + 1;
  scan.listener.Log("------------------------- Picture #" + std::to_string(n) +
                        " --------------------------------");
  scan.listener.Log(StreamFoundLine(r));
  scan.listener.Log(DataSizeLine(r));
  ++scan.found;  // reported with the others when the scan is over
  pos = r.StreamEnd & ~int64_t{3};
  return Discovery::Accepted;
}

}  // namespace mirvane
