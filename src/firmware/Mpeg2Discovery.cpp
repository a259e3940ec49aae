#include "firmware/Mpeg2Discovery.h"

#include "firmware/NumberFormat.h"
#include "firmware/PictureReport.h"
#include "firmware/ReferenceLocator.h"

namespace mirvane {
namespace {

// The gap in front of a fragmented stream: the first all-zero word among the
// 61 words that start 64 down to 4 bytes before the start code. One 5 to 64
// bytes before it makes the stream fragmented with that gap length.
int32_t FindGapSize(const FirmwareImage& image, int64_t start) {
  for (int k = 0; k <= 60; ++k) {
    if (image.U32(start - 64 + k) == 0) return k <= 59 ? 64 - k : 0;
  }
  return 0;
}

// Offset from the stream start of the first four consecutive zero 16-bit
// words read below `end`; 0 when there is none.
int32_t FindBlockSize(const FirmwareImage& image, int64_t start, int64_t end) {
  int zeros = 0;
  for (int64_t pos = start; pos < end; pos += 2) {
    if (image.U16(pos) != 0) {
      zeros = 0;
    } else if (++zeros == 4) {
      return static_cast<int32_t>(pos - 6 - start);
    }
  }
  return 0;
}

struct Room {
  int64_t area_end;
  bool reached_end_of_file;
};

// Past the stream: zero bytes, then 01 B9 pairs. The room ends at the last
// byte read, the first that breaks the pattern.
Room FindAreaEnd(const FirmwareImage& image, int64_t stream_end) {
  int64_t x = stream_end;
  while (image.U8(x) == 0x00) ++x;
  for (;;) {
    if (image.U8(x++) != 0x01) break;
    if (image.U8(x++) != 0xB9) break;
    if (x >= image.size()) break;
  }
  return {x - 1, x >= image.size()};
}

}  // namespace

Discovery DiscoverMpeg2Picture(PictureScan& scan, int64_t t, int64_t& pos) {
  FirmwareState& state = scan.state;
  const FirmwareImage& image = scan.image;
  PictureRecord& r = scan.Entry();

  r.StreamStart = static_cast<uint32_t>(t);
  const uint8_t b0 = image.U8(t + 4), b1 = image.U8(t + 5), b2 = image.U8(t + 6), b3 = image.U8(t + 7);
  r.Width = b0 * 16 + b1 / 16;
  r.Height = (b1 % 16) * 256 + b2;
  // Only aspect code 2 with frame-rate code 4 counts as 29.97.
  r.FrameRate = b3 == 0x24 ? 29.97 : 25.0;

  std::optional<int64_t> end = scan.end_codes.Find(t + 8);
  if (!end) {
    // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
    scan.listener.Log("Found endless videostream, skipping...");
    pos = t + 4;
    return Discovery::Skipped;
  }
  r.StreamEnd = static_cast<uint32_t>(*end);
  r.Kind = StreamKind::Mpeg2;

  const int64_t length = r.StreamEnd - r.StreamStart;
  r.GapSize = FindGapSize(image, t);
  if (r.GapSize != 0) {
    for (int32_t k = 0; k < r.GapSize; ++k) r.GapBytes[static_cast<size_t>(k)] = image.U8(t - r.GapSize + k);
    r.BlockSize = FindBlockSize(image, t, r.StreamEnd);
  } else {
    r.BlockSize = static_cast<int32_t>(length);
  }
  const int64_t period = r.BlockSize + r.GapSize;
  r.DataSize = static_cast<int32_t>(length - (length / period) * r.GapSize);

  if (scan.TableFull()) {
    ReportTableFull(scan);
    return Discovery::SearchEnded;
  }
  state.PicturesFound = true;
  const int n = scan.found + 1;
  AnalysisListener& listener = scan.listener;
  listener.Log("---------------------- Picture #" + std::to_string(n) +
                   " -----------------------------------");
  listener.Log(StreamFoundLine(r));
  listener.Log(r.GapSize == 0 ? std::string("non-fragmented.")
                                  : "fragmented on 0x" + HexSize(r.BlockSize) +
                                        " blocks with 0x" + HexSize(r.GapSize) +
                                        " gaps.");
  listener.Log(DataSizeLine(r));

  const Room room = FindAreaEnd(image, r.StreamEnd);
  r.AreaEnd = static_cast<uint32_t>(room.area_end);
  if (room.reached_end_of_file || r.AreaEnd <= static_cast<int64_t>(r.StreamEnd) + 1) {
    r.SpareSize = 0;
  } else {
    const int64_t e = r.AreaEnd - r.StreamEnd;
    const int64_t last_block_data = r.DataSize - (length / period) * r.BlockSize;
    r.SpareSize = static_cast<int32_t>(e - ((e + last_block_data) / period) * r.GapSize - 2);
    // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
    listener.Log(r.SpareSize == 0 ? std::string("No spare space found :(")
                                      : "Spare space  0x" + HexSize(r.SpareSize) +
                                            " (" + std::to_string(r.SpareSize) + " bytes) found.");
  }

  // The record is looked up once the scan is over, with those of all other
  // pictures (LocateReferences); only the locator's first read, which may
  // fail, is made here, where the lookup of this picture alone made it.
  image.Need(int64_t{r.StreamEnd} & ~int64_t{1}, 4);
  ReferenceQuery query{r.StreamStart, r.StreamEnd, r.GapSize, std::nullopt};
  if (scan.found > 0) {
    const PictureRecord& previous = state.Pictures[static_cast<size_t>(scan.found - 1)];
    query.previous_page_base = previous.StreamStart - static_cast<uint32_t>(previous.GapSize);
  }
  r.RefRecordAddr = 0;
  scan.references.push_back({scan.found, query});
  ++scan.found;
  pos = r.AreaEnd & ~int64_t{3};
  return Discovery::Accepted;
}

}  // namespace mirvane
