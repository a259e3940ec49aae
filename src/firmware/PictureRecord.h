#pragma once

#include <array>
#include <cstdint>

namespace mirvane {

enum class StreamKind : int32_t { Mpeg2 = 2, Mpeg4 = 4 };

// One background picture found by the analysis. Offsets are byte offsets in
// the firmware in normalised byte order.
struct PictureRecord {
  uint32_t StreamStart = 0;    // Mpeg2: the sequence header; Mpeg4: the chunk tag
  uint32_t StreamEnd = 0;      // just past the end code / the chunk's even end
  uint32_t AreaEnd = 0;        // end of the room the picture may grow into
  uint32_t RefRecordAddr = 0;  // the firmware's pointer structure; 0 = none found
  StreamKind Kind = static_cast<StreamKind>(0);
  int32_t HeaderSize = 0;      // Mpeg4: VOL start code up to the first VOP start code
  int32_t DataSize = 0;
  int32_t SpareSize = 0;       // may be negative for a fragmented Mpeg2 picture
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t GapSize = 0;         // Mpeg2: block header length, 0 = not fragmented
  int32_t BlockSize = 0;       // Mpeg2: stream bytes between two gaps
  double FrameRate = 0.0;      // 29.97 or 25.0
  bool ChunkSwapped = false;   // Mpeg4: tag read as "00cd"
  std::array<uint8_t, 71> GapBytes{};  // Mpeg2: the first GapSize bytes are the first gap
  // Mpeg4: a size record was matched, at SizeRecordAddr: behind the chunk
  // (where AreaEnd lies), or before a chunk that a replacement moved. The
  // replacement writes a size record only where one was found.
  bool SizeRecordFound = false;
  uint32_t SizeRecordAddr = 0;
};

inline constexpr int kPictureTableSize = 16;
using PictureTable = std::array<PictureRecord, kPictureTableSize>;

}  // namespace mirvane
