#include "replace/Room.h"

#include <algorithm>

namespace mirvane {

int32_t RoomInPlace(const PictureRecord& picture, bool use_spare) {
  return picture.DataSize + (use_spare ? picture.SpareSize : 0);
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
