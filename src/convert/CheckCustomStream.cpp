#include "convert/CheckCustomStream.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/FileIo.h"
#include "platform/IoError.h"

namespace mirvane {
namespace {

// Offset of the first 00 00 01 followed by one of the code bytes.
std::optional<size_t> FindStartCode(const std::vector<uint8_t>& b, uint8_t code_a, uint8_t code_b) {
  static constexpr uint8_t kPrefix[] = {0x00, 0x00, 0x01};
  auto it = b.begin();
  for (;;) {
    it = std::search(it, b.end(), std::begin(kPrefix), std::end(kPrefix));
    if (b.end() - it < 4) return std::nullopt;
    if (it[3] == code_a || it[3] == code_b) return static_cast<size_t>(it - b.begin());
    ++it;
  }
}

StreamCheck Refused(std::string why) { return {std::nullopt, std::move(why), std::nullopt}; }

}  // namespace

StreamCheck CheckCustomStream(const std::string& path, StreamKind kind) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw IoError(path, std::nullopt, "too large for a picture stream");

  std::optional<size_t> start = FindStartCode(bytes, 0xB3, 0xB6);
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  if (!start) return Refused("The file do not contain any video!");
  if (kind != StreamKind::Mpeg2) {
    start = FindStartCode(bytes, 0x00, 0x00);
    // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
    if (!start) return Refused("Can not find VOL_start_code!");
  }
  // The start codes above are met by streams of either kind (an MPEG-2
  // picture start is 00 00 01 00), so the kind and completeness are checked
  // on their own before anything is written.
  const std::string wanted = UpperKindName(kind);
  const std::optional<StreamKind> looks = LooksLikeKind(bytes);
  if (looks && *looks != kind)
    return Refused("The file contains " + UpperKindName(*looks) + " video, but the picture is " + wanted + "!");
  const StreamValidation valid = ValidateStream(std::span<const uint8_t>(bytes).subspan(*start), kind);
  if (!valid.facts)
    return Refused("The file does not contain a complete " + wanted + " stream: " + valid.problem + "!");
  return {NewStream{path, static_cast<int32_t>(*start), static_cast<int32_t>(bytes.size() - *start)}, {}, valid.facts};
}

}  // namespace mirvane
