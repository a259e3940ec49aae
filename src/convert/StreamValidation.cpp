#include "convert/StreamValidation.h"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "firmware/EndCodeSearch.h"
#include "firmware/FirmwareImage.h"
#include "firmware/Mpeg4Discovery.h"

namespace mirvane {
namespace {

bool StartCodeAt(std::span<const uint8_t> b, size_t at, uint8_t code) {
  return at + 4 <= b.size() && b[at] == 0x00 && b[at + 1] == 0x00 && b[at + 2] == 0x01 && b[at + 3] == code;
}

// Offset of the first 00 00 01 at or after `from` whose code byte satisfies
// `wanted`.
template <typename Wanted>
std::optional<size_t> FindStartCode(std::span<const uint8_t> b, size_t from, Wanted wanted) {
  for (size_t k = from; k + 4 <= b.size(); ++k)
    if (b[k] == 0x00 && b[k + 1] == 0x00 && b[k + 2] == 0x01 && wanted(b[k + 3])) return k;
  return std::nullopt;
}

StreamValidation Problem(std::string text) { return {std::nullopt, std::move(text)}; }

double RateOfCode(int code) {
  static constexpr double kRates[] = {0.0, 24000.0 / 1001, 24.0, 25.0, 30000.0 / 1001, 30.0, 50.0, 60000.0 / 1001, 60.0};
  if (code == 4) return 29.97;  // as the analysis writes an NTSC picture's rate
  return code >= 1 && code <= 8 ? kRates[code] : 0.0;
}

// Where the analysis' end-code search, started 8 bytes into the stream,
// stops: the offset just past the end code it meets, or nothing. A few bytes
// that are no start code stand behind the copy, as firmware does behind a
// picture, so that a code in the last four bytes is not taken for the end of
// the file.
std::optional<int64_t> EndAsAnalysed(std::span<const uint8_t> stream) {
  std::vector<uint8_t> copy(stream.begin(), stream.end());
  copy.insert(copy.end(), 4, 0xFF);
  const FirmwareImage image("stream", std::move(copy));
  return EndCodeSearch(image).Find(8);
}

}  // namespace

StreamValidation ValidateMpeg2Stream(std::span<const uint8_t> s) {
  if (!StartCodeAt(s, 0, 0xB3)) return Problem("it does not begin with a sequence header 00 00 01 B3");
  if (s.size() < 12) return Problem("it ends inside its sequence header");
  StreamFacts facts;
  facts.kind = StreamKind::Mpeg2;
  facts.width = s[4] << 4 | s[5] >> 4;
  facts.height = (s[5] & 0x0F) << 8 | s[6];
  facts.frame_rate_code = s[7] & 0x0F;
  facts.frame_rate = RateOfCode(facts.frame_rate_code);
  if (facts.width == 0 || facts.height == 0) return Problem("its sequence header gives no picture size");
  if (!StartCodeAt(s, s.size() - 4, 0xB7))
    return Problem("it does not end with the sequence end code 00 00 01 B7");
  const std::optional<size_t> picture = FindStartCode(s, 4, [](uint8_t c) { return c == 0x00; });
  if (!picture || *picture + 4 > s.size() - 4) return Problem("it has no picture start code 00 00 01 00");
  if (EndAsAnalysed(s) != static_cast<int64_t>(s.size()))
    return Problem("an end code 00 00 01 B7 or 00 00 01 B9 stands before its end");
  return {facts, {}};
}

StreamValidation ValidateMpeg4Stream(std::span<const uint8_t> s) {
  if (!StartCodeAt(s, 0, 0x00)) return Problem("it does not begin with a video object start code 00 00 01 00");
  const std::span<const uint8_t> layer = s.subspan(4);
  if (layer.size() < 4 || layer[0] != 0x00 || layer[1] != 0x00 || layer[2] != 0x01 || (layer[3] & 0xF0) != 0x20)
    return Problem("no video object layer start code 00 00 01 2x follows its video object start code");
  // The analysis reads the layer header in byte pairs into a 64-byte window
  // and takes the first plane start code that begins on a pair.
  std::optional<size_t> plane;
  for (size_t t = 4; t < 64 && t + 2 <= layer.size(); t += 2) {
    if (StartCodeAt(layer, t - 2, 0xB6)) {
      plane = t - 2;
      break;
    }
  }
  if (!plane)
    return Problem("no video object plane start code 00 00 01 B6 stands where the analysis looks for it "
                   "(an even distance from the layer start code, within 64 bytes)");
  if (*plane + 4 >= layer.size()) return Problem("its video object plane holds no data");
  std::array<uint8_t, 32> header{};  // a short header reads as zero bits past its end
  std::copy_n(layer.begin(), std::min(header.size(), layer.size()), header.begin());
  const LayerSize size = ReadLayerSize(header.data());
  if (size.width == 0 || size.height == 0) return Problem("its video object layer gives no picture size");
  StreamFacts facts;
  facts.kind = StreamKind::Mpeg4;
  facts.width = size.width;
  facts.height = size.height;
  return {facts, {}};
}

StreamValidation ValidateStream(std::span<const uint8_t> stream, StreamKind kind) {
  return kind == StreamKind::Mpeg2 ? ValidateMpeg2Stream(stream) : ValidateMpeg4Stream(stream);
}

std::optional<StreamKind> LooksLikeKind(std::span<const uint8_t> bytes) {
  const std::optional<size_t> at =
      FindStartCode(bytes, 0, [](uint8_t c) { return c == 0xB3 || c == 0xB0 || (c & 0xF0) == 0x20; });
  if (!at) return std::nullopt;
  return bytes[*at + 3] == 0xB3 ? StreamKind::Mpeg2 : StreamKind::Mpeg4;
}

bool MatchesPicture(const StreamFacts& facts, const PictureRecord& picture) {
  return facts.kind == picture.Kind && facts.width == picture.Width && facts.height == picture.Height &&
         (facts.kind != StreamKind::Mpeg2 || facts.frame_rate == picture.FrameRate);
}

std::string DescribePicture(const PictureRecord& picture) {
  std::string text = fmt::format("{}x{}", picture.Width, picture.Height);
  if (picture.Kind != StreamKind::Mpeg2) return text;
  return text + fmt::format(", {:.2f} fps", picture.FrameRate);
}

std::string DescribeFormat(const StreamFacts& facts) {
  std::string text = fmt::format("{}x{}", facts.width, facts.height);
  if (facts.kind != StreamKind::Mpeg2) return text;
  if (facts.frame_rate == 0.0) return text + fmt::format(", frame rate code {}", facts.frame_rate_code);
  return text + fmt::format(", {:.2f} fps", facts.frame_rate);
}

}  // namespace mirvane
