#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/DecodedPicture.h"

namespace tools {

// Decodes the first picture of `stream`. A stream without a sequence end code
// is decoded all the same (a picture cut out of a firmware has none). Returns
// nothing when no picture can be decoded: no sequence header, no picture, or
// data libmpeg2 does not accept.
std::optional<DecodedPicture> DecodeFirstPicture(const std::vector<uint8_t>& stream);

}  // namespace tools
