#pragma once

#include <optional>
#include <string>

#include "convert/NewStream.h"
#include "convert/StreamValidation.h"
#include "firmware/PictureRecord.h"

namespace mirvane {

// Checks a ready-made stream for the picture kind and finds where it begins.
// The file must hold a sequence header 00 00 01 B3 or a picture start
// 00 00 01 B6 somewhere (either, for both kinds). For an MPEG-2 picture the
// stream starts at the first of them; for any other kind at the first video
// object start code 00 00 01 00, searched again from the file's beginning.
// Then the file must not look like a stream of the other kind
// (LooksLikeKind), and the stream from its start to the end of the file must
// be a complete stream of the picture's kind (ValidateStream), whose facts
// come with it; whether they match the picture is the caller's question.
// On failure there is no stream and `error` says why. Throws IoError when the
// file cannot be read.
struct StreamCheck {
  std::optional<NewStream> stream;
  std::string error;
  std::optional<StreamFacts> facts;  // with the stream
};
StreamCheck CheckCustomStream(const std::string& path, StreamKind kind);

}  // namespace mirvane
