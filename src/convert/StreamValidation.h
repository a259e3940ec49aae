#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "firmware/PictureRecord.h"
#include "firmware/PictureReport.h"

namespace mirvane {

// What a complete picture stream says about itself.
struct StreamFacts {
  StreamKind kind = StreamKind::Mpeg2;
  int32_t width = 0;
  int32_t height = 0;
  // MPEG-2: the sequence header's frame_rate_code and the rate it stands for
  // (0.0 for a forbidden or reserved code). MPEG-4: both 0; the analysis
  // takes an MPEG-4 picture's rate from its height, not from the stream.
  int frame_rate_code = 0;
  double frame_rate = 0.0;
};

// The facts of a complete stream, or why the bytes are not one (`problem`,
// a phrase such as "it has no picture start code 00 00 01 00").
struct StreamValidation {
  std::optional<StreamFacts> facts;
  std::string problem;
};

// Checks the bytes a replacement would write as an MPEG-2 picture: a
// sequence header 00 00 01 B3 at the start with a width and a height, a
// picture start code 00 00 01 00 after it, and the sequence end code
// 00 00 01 B7 as the last four bytes, which must also be the first end code
// the analysis' end-code search meets behind the sequence header, so that
// the picture written is found again with this very extent.
StreamValidation ValidateMpeg2Stream(std::span<const uint8_t> stream);

// Checks the bytes a replacement would write as the data of an MPEG-4 chunk:
// the video object start code 00 00 01 00 at the start, the video object
// layer start code 00 00 01 2x right after it, and a video object plane
// start code 00 00 01 B6 where the analysis looks for it (at an even distance
// from the layer start code, within its 64-byte header window) with at least
// one byte of the plane behind it. Width and height come from the layer
// header, read as the analysis reads them. (An encoder's 10-byte file header
// is not part of these bytes: the caller skips it.)
StreamValidation ValidateMpeg4Stream(std::span<const uint8_t> stream);

StreamValidation ValidateStream(std::span<const uint8_t> stream, StreamKind kind);

// The kind the bytes look like, by their first start code that only one kind
// has: an MPEG-2 sequence header 00 00 01 B3, or an MPEG-4 visual object
// sequence 00 00 01 B0 or video object layer 00 00 01 2x. Nothing when there
// is none. (MPEG-2 slices reuse the codes 2x, but never before a sequence
// header.)
std::optional<StreamKind> LooksLikeKind(std::span<const uint8_t> bytes);

// The stream has the picture's width and height and, for MPEG-2, its frame
// rate: what the player expects at the picture's place.
bool MatchesPicture(const StreamFacts& facts, const PictureRecord& picture);

// The picture's format as DescribeFormat gives a stream's.
std::string DescribePicture(const PictureRecord& picture);

// "720x576, 25.00 fps" for an MPEG-2 stream ("frame rate code N" when the
// code stands for no rate), "720x576" for an MPEG-4 one.
std::string DescribeFormat(const StreamFacts& facts);

}  // namespace mirvane
