#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "firmware/FirmwareState.h"
#include "replace/WriteStream.h"

namespace mirvane {

// Whether the analysis of the firmware after a write (`after`, made of
// `bytes`) finds the new picture exactly as it was written: at its start and
// up to its end, of the old picture's kind, in the old picture's block and gap
// layout where the stream spans more than one block, and with the stream's
// very bytes when it is extracted. The player finds its pictures by the same
// marks, and every later command (View, Save, the next replacement) works from
// what the analysis finds. Returns why not, in plain words, or nothing.
std::optional<std::string> NotFoundAsWritten(const FirmwareState& after, std::span<const uint8_t> bytes,
                                             const PictureRecord& picture, const StreamWritten& written,
                                             std::span<const uint8_t> stream);

}  // namespace mirvane
