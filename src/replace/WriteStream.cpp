#include "replace/WriteStream.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "firmware/Mpeg4Chunk.h"

namespace mirvane {
namespace {

// Zero bytes first, then 01 B9 pairs, one byte at a time while `more` says
// the position is still inside the room.
template <typename More>
void Fill(WriteTarget& target, More more) {
  for (int k = 0; k < 2; ++k)
    if (more()) target.Put(0x00);
  for (uint8_t next = 0x01; more(); next = next == 0x01 ? 0xB9 : 0x01) target.Put(next);
}

uint32_t WriteMpeg2(WriteTarget& target, std::span<const uint8_t> stream, Placement placement,
                    const PictureRecord& picture, uint32_t free_space_addr,
                    uint32_t& stream_end) {
  const std::span<const uint8_t> gap(picture.GapBytes.data(),
                                     static_cast<size_t>(std::clamp<int32_t>(picture.GapSize, 0, 64)));
  const size_t block_size =
      picture.BlockSize > 0 ? static_cast<size_t>(picture.BlockSize) : std::numeric_limits<size_t>::max();

  if (placement == Placement::Moved) {
    target.Seek(free_space_addr);
    target.Put(gap);
  } else {
    target.Seek(picture.StreamStart);
  }
  // Every full block is followed by a gap, so blocks and gaps run on without
  // holes; the last block gets none.
  size_t taken = 0;
  while (taken < stream.size()) {
    const size_t n = std::min(block_size, stream.size() - taken);
    target.Put(stream.subspan(taken, n));
    taken += n;
    if (taken < stream.size()) target.Put(gap);
  }
  stream_end = static_cast<uint32_t>(target.Position());

  if (placement == Placement::InPlace) {
    const int64_t area_end = picture.AreaEnd;
    Fill(target, [&] { return target.Position() < area_end; });
    return 0;
  }
  const int64_t area = free_space_addr;
  Fill(target, [&] { return (target.Position() - area) % 2048 != 0; });
  return static_cast<uint32_t>(target.Position());
}

StreamWritten WriteMpeg4(WriteTarget& target, std::span<const uint8_t> stream, Placement placement,
                         const PictureRecord& picture, uint32_t free_space_addr) {
  const bool swapped = picture.ChunkSwapped;
  if (placement == Placement::InPlace) {
    target.Seek(int64_t{picture.StreamStart} + 4);
  } else {
    target.Seek(free_space_addr);
    target.Put(swapped ? kSwappedChunkTag : kNaturalChunkTag);
  }

  const uint32_t length = static_cast<uint32_t>(stream.size());
  target.Put(EncodeChunkLength(length, swapped));
  if (swapped) {
    // An odd last byte is paired with a 0x00, which the exchange puts first.
    std::vector<uint8_t> data(stream.begin(), stream.end());
    if (data.size() % 2 != 0) data.push_back(0x00);
    for (size_t k = 0; k < data.size(); k += 2) std::swap(data[k], data[k + 1]);
    target.Put(data);
  } else {
    target.Put(stream);
  }

  const StreamWritten written{0, static_cast<uint32_t>(target.Position()), length};
  if (placement == Placement::InPlace) {
    const int64_t area_end = picture.AreaEnd;
    while (target.Position() < area_end) target.Put(0x00);
  }
  return written;
}

}  // namespace

StreamWritten WriteStream(WriteTarget& target, std::span<const uint8_t> stream, Placement placement,
                          const PictureRecord& picture, uint32_t free_space_addr) {
  StreamWritten written;
  if (picture.Kind == StreamKind::Mpeg2) {
    written.TablePosition = WriteMpeg2(target, stream, placement, picture, free_space_addr, written.StreamEnd);
    // Moved, the stream follows the copy of the first gap.
    written.StreamStart = placement == Placement::InPlace
                              ? picture.StreamStart
                              : free_space_addr + static_cast<uint32_t>(std::clamp<int32_t>(picture.GapSize, 0, 64));
  } else {
    written = WriteMpeg4(target, stream, placement, picture, free_space_addr);
    written.StreamStart = placement == Placement::InPlace ? picture.StreamStart : free_space_addr;
    // A chunk ends at an even offset, as the analysis reads it.
    written.StreamEnd = written.StreamStart + 8 + written.Length;
    written.StreamEnd += written.StreamEnd % 2;
  }
  return written;
}

}  // namespace mirvane
