#include "replace/Room.h"

#include <algorithm>

namespace mirvane {

namespace {

// The gap WriteStream writes between blocks (it never writes more than 64 bytes).
int64_t GapWritten(const PictureRecord& picture) { return std::clamp<int64_t>(picture.GapSize, 0, 64); }

// Stream bytes and the gaps between their blocks, as WriteStream lays them out.
int64_t BlocksExtent(const PictureRecord& picture, int64_t length) {
  const int64_t block = picture.BlockSize;
  if (length <= 0 || block <= 0) return std::max<int64_t>(length, 0);
  return length + (length - 1) / block * GapWritten(picture);
}

}  // namespace

int32_t RoomInPlace(const PictureRecord& picture, bool use_spare) {
  const int64_t room = int64_t{picture.DataSize} + (use_spare ? picture.SpareSize : 0);
  return static_cast<int32_t>(std::min(room, LongestInPlace(picture)));
}

int64_t InPlaceExtent(const PictureRecord& picture, int64_t length) {
  if (picture.Kind == StreamKind::Mpeg2) return BlocksExtent(picture, length);
  return 8 + length + (picture.ChunkSwapped && length % 2 != 0 ? 1 : 0);
}

int64_t LongestInPlace(const PictureRecord& picture) {
  const int64_t area = std::max<int64_t>(int64_t{picture.AreaEnd} - picture.StreamStart, 0);
  if (picture.Kind != StreamKind::Mpeg2) {
    int64_t longest = std::max<int64_t>(area - 8, 0);
    if (picture.ChunkSwapped && longest % 2 != 0) --longest;
    return longest;
  }
  const int64_t block = picture.BlockSize;
  const int64_t gap = GapWritten(picture);
  if (block <= 0 || gap == 0) return area;
  // Whole periods of block and gap, then what of a block fits in the rest:
  // a stream that fills a block exactly gets no gap after it.
  const int64_t period = block + gap;
  return area / period * block + std::min(area % period, block);
}

int64_t MovedExtentEnd(const PictureRecord& picture, uint32_t free_space_addr, int64_t length) {
  const int64_t start = free_space_addr;
  if (picture.Kind != StreamKind::Mpeg2) return start + InPlaceExtent(picture, length);
  const int64_t written = GapWritten(picture) + BlocksExtent(picture, length);
  const int64_t sectors = (written + 2047) / 2048;
  return start + sectors * 2048 + 4 * sectors;
}

bool CanMove(const FirmwareState& state, const PictureRecord& picture) {
  const int64_t span = picture.StreamEnd - picture.StreamStart;
  return int64_t{state.FreeSpaceSize} > span && picture.RefRecordAddr != 0;
}

int32_t MovedRoom(const PictureRecord& picture, int32_t free_space_size) {
  const int64_t f = free_space_size;
  if (picture.Kind != StreamKind::Mpeg2) {
    // Tag and length (8 bytes) plus the 0x00 that completes the last pair of
    // a swapped chunk of odd length.
    constexpr int64_t kChunkOverhead = 9;
    return static_cast<int32_t>(std::min<int64_t>(f - kChunkOverhead, 65536));
  }
  // Every division truncates toward zero, as the firmware's room was always
  // reckoned.
  const int64_t gap = picture.GapSize;
  const int64_t period = int64_t{picture.BlockSize} + gap;
  const int64_t sectors = f / 2048;
  int64_t r = f - 4 * (sectors + 1);
  r = (r / 2048) * 2048;
  if (period > 0) r = r - (r / period + 1) * gap;  // period 0 only without gaps
  return static_cast<int32_t>(r);
}

}  // namespace mirvane
