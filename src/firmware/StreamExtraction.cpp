/*
 * Copies one picture's stream out of the firmware into a new byte vector, one checked read at a
 * time. ExtractStream picks the copier by the picture's kind.
 */
#include "firmware/StreamExtraction.h"

#include <algorithm>

#include "firmware/Mpeg4FileHeader.h"

namespace mirvane {
namespace {

// The normalised byte at x, read with the file's checks.
uint8_t NormalisedByte(const FirmwareImage& firmware, bool byte_swapped, int64_t x) {
  // XOR 1 exchanges the neighbours of each pair that begins at an even offset: 6 reads 7 and 7
  // reads 6.
  return firmware.U8(byte_swapped ? x ^ 1 : x);
}

}  // namespace

std::vector<uint8_t> ExtractMpeg2Stream(const PictureRecord& picture, bool byte_swapped,
                                        const FirmwareImage& firmware) {
  const int64_t end = picture.StreamEnd;
  const int64_t block = picture.BlockSize > 0 ? picture.BlockSize : end - picture.StreamStart;
  const int64_t gap = std::max<int64_t>(picture.GapSize, 0);
  std::vector<uint8_t> stream;
  // With StreamStart 100, BlockSize 4, GapSize 2 and StreamEnd 109, the blocks start at 100 and
  // 106, and the second is cut to 3 bytes.
  for (int64_t b = picture.StreamStart; b < end; b += block + gap) {
    for (int64_t x = b; x < std::min(b + block, end); ++x) stream.push_back(NormalisedByte(firmware, byte_swapped, x));
  }
  return stream;
}

std::vector<uint8_t> ExtractMpeg4Stream(const PictureRecord& picture, bool byte_swapped,
                                        const FirmwareImage& firmware) {
  const int64_t s = int64_t{picture.StreamStart} + 8;
  const int64_t length = int64_t{picture.StreamEnd} - s;
  std::vector<uint8_t> stream(kMpeg4FileHeader.begin(), kMpeg4FileHeader.end());
  // These pairs count from s, not from offset 0; when s is even and both swaps apply, they cancel
  // out.
  for (int64_t k = 0; k < length; ++k)
    stream.push_back(NormalisedByte(firmware, byte_swapped, s + (picture.ChunkSwapped ? k ^ 1 : k)));
  return stream;
}

std::vector<uint8_t> ExtractStream(const PictureRecord& picture, bool byte_swapped, const FirmwareImage& firmware) {
  return picture.Kind == StreamKind::Mpeg2 ? ExtractMpeg2Stream(picture, byte_swapped, firmware)
                                           : ExtractMpeg4Stream(picture, byte_swapped, firmware);
}

}  // namespace mirvane
