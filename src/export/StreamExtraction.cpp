/*
 * Copies the selected picture's stream out of the firmware into a file of its own, putting the
 * bytes into natural order as it reads. One layout is blocks with gaps between them, the other a
 * single chunk that gets a fixed header in front. Both gather the stream in memory first and write
 * it in one go.
 */
#include "export/StreamExtraction.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/FileIo.h"

namespace mirvane {
namespace {

// The normalised byte at x, read with the file's checks.
uint8_t NormalisedByte(const FirmwareImage& firmware, bool byte_swapped, int64_t x) {
  // XOR 1 exchanges the two bytes of a pair: 6 reads 7, and 7 reads 6.
  return firmware.U8(byte_swapped ? x ^ 1 : x);
}

}  // namespace

FirmwareImage ReadChosenFirmware(const FirmwareState& state) {
  return FirmwareImage(state.FirmwarePath, ReadWholeFile(state.FirmwarePath));
}

void ExtractMpeg2Stream(const FirmwareState& state, const FirmwareImage& firmware, const std::string& output) {
  const PictureRecord& picture = state.Selected();
  const int64_t end = picture.StreamEnd;
  const int64_t block = picture.BlockSize > 0 ? picture.BlockSize : end - picture.StreamStart;
  // A negative gap counts as 0, so each step moves on by at least a block.
  const int64_t gap = std::max<int64_t>(picture.GapSize, 0);
  std::vector<uint8_t> stream;
  // With a start of 100, an end of 133, blocks of 10 and gaps of 5, this copies 100..109, 115..124
  // and 130..132.
  for (int64_t b = picture.StreamStart; b < end; b += block + gap) {
    for (int64_t x = b; x < std::min(b + block, end); ++x)
      stream.push_back(NormalisedByte(firmware, state.ByteSwapped, x));
  }
  WriteWholeFile(output, stream);
}

void ExtractMpeg4Stream(const FirmwareState& state, const FirmwareImage& firmware, const std::string& output) {
  const PictureRecord& picture = state.Selected();
  const int64_t s = int64_t{picture.StreamStart} + 8;
  const int64_t length = int64_t{picture.StreamEnd} - s;
  std::vector<uint8_t> stream = {0x00, 0x00, 0x01, 0xB0, 0xF5, 0x00, 0x00, 0x01, 0xB5, 0x09};
  // ChunkSwapped pairs bytes by their distance from s, ByteSwapped by their offset in the file, so
  // the two cancel out only when s is even.
  for (int64_t k = 0; k < length; ++k)
    stream.push_back(NormalisedByte(firmware, state.ByteSwapped, s + (picture.ChunkSwapped ? k ^ 1 : k)));
  WriteWholeFile(output, stream);
}

void ExtractSelectedStream(const FirmwareState& state, const FirmwareImage& firmware, const std::string& output) {
  if (state.Selected().Kind == StreamKind::Mpeg2)
    ExtractMpeg2Stream(state, firmware, output);
  else
    ExtractMpeg4Stream(state, firmware, output);
}

}  // namespace mirvane
