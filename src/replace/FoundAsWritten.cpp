/*
 * Compares a new analysis of the changed bytes with what the write was meant to produce, and
 * returns the first mismatch as a phrase for the user. The checks run from the start address
 * through kind, end and block layout to the extracted bytes. Their order matters: found may be
 * null until the two checks for a missing picture have passed.
 */
#include "replace/FoundAsWritten.h"

#include <algorithm>

#include "firmware/Mpeg4FileHeader.h"
#include "firmware/NumberFormat.h"
#include "firmware/StreamExtraction.h"

namespace mirvane {

std::optional<std::string> NotFoundAsWritten(const FirmwareState& after, std::span<const uint8_t> bytes,
                                             const PictureRecord& picture, const StreamWritten& written,
                                             std::span<const uint8_t> stream) {
  const PictureRecord* found = nullptr;
  for (int k = 0; k < after.PictureCount; ++k)
    if (after.Pictures[static_cast<size_t>(k)].StreamStart == written.StreamStart)
      found = &after.Pictures[static_cast<size_t>(k)];
  const std::string at = "at 0x" + Hex8(written.StreamStart);
  // With a full table and a start past its last entry, the cause is the table's limit, so the
  // message says that instead of reporting a missing picture.
  if (found == nullptr && after.PictureCount == kPictureTableSize &&
      written.StreamStart > after.Pictures[kPictureTableSize - 1].StreamStart)
    return "the analysis lists " + std::to_string(kPictureTableSize) + " pictures at most and would not reach one " +
           at;
  if (found == nullptr) return "the analysis would find no picture " + at;
  if (found->Kind != picture.Kind) return "the analysis would find a picture of another kind " + at;
  if (found->StreamEnd != written.StreamEnd)
    return "the analysis would find the picture " + at + " ending at 0x" + Hex8(found->StreamEnd) +
           " instead of 0x" + Hex8(written.StreamEnd);
  // A stream that fits in one block has no gap inside it, so its layout is not compared. With a
  // BlockSize of 2048, a stream of 2048 bytes skips the check and one of 2049 gets it.
  const bool spans_blocks = picture.Kind == StreamKind::Mpeg2 && picture.GapSize > 0 && picture.BlockSize > 0 &&
                            static_cast<int64_t>(stream.size()) > picture.BlockSize;
  if (spans_blocks && (found->BlockSize != picture.BlockSize || found->GapSize != picture.GapSize))
    return "the analysis would find the picture " + at + " cut into blocks of " + std::to_string(found->BlockSize) +
           " bytes with gaps of " + std::to_string(found->GapSize) + " instead of " +
           std::to_string(picture.BlockSize) + " and " + std::to_string(picture.GapSize);
  // Extracts by the record the analysis found, not by the old one, so the comparison covers what
  // later reads would get.
  std::vector<uint8_t> extracted = ExtractStream(*found, false, FirmwareImage(after.FirmwarePath, bytes));
  if (picture.Kind == StreamKind::Mpeg4) {
    // The extraction puts the file header in front of the chunk's data, and
    // a chunk of odd length ends on one byte of padding.
    extracted.erase(extracted.begin(), extracted.begin() + std::min<size_t>(extracted.size(), kMpeg4FileHeader.size()));
    // Drops one byte only when exactly one is too many: 102 bytes for a stream of 101. Other
    // differences in length remain and fail the comparison below.
    if (extracted.size() == stream.size() + 1) extracted.pop_back();
  }
  // This form of std::equal compares the lengths as well as the bytes.
  if (!std::equal(extracted.begin(), extracted.end(), stream.begin(), stream.end()))
    return "the analysis would read other bytes than the new stream from the picture " + at;
  return std::nullopt;
}

}  // namespace mirvane
