#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/DecodedPicture.h"

namespace tools {

// The first picture of a whole stream file, or nothing when none can be
// decoded.
using FirstPictureDecoder = std::optional<DecodedPicture> (*)(const std::vector<uint8_t>& stream);

// The program of a picture decoder that the preview and the TGA export start:
//
//   NAME -b IN -f -r -o2 BASE     writes BASE.tga
//
// Reads IN whole, decodes its first picture with `decode` and writes it as a
// 24-bit TGA file, atomically. Returns the exit status: 0 written; 1 IN
// cannot be read, holds no picture `decode` accepts, or BASE.tga cannot be
// written (no BASE.tga is left then); 2 wrong usage. `kind` names the stream
// kind in the messages ("MPEG-2").
int DecoderMain(int argc, char** argv, const char* name, const char* kind, FirstPictureDecoder decode);

}  // namespace tools
