#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/Session.h"
#include "commands/FrontEnd.h"
#include "replace/Placement.h"

namespace mirvane {

inline constexpr const char* kResultNotDecoded =
    "The new picture could not be decoded for its preview. Nothing was written.";

// The picture decoded from `stream` (the bytes that would be written for
// `picture`) by the picture kind's decoder, at the display size a TV shows
// it at; nothing when no picture came out. The work files go when it ends.
std::optional<PreviewPicture> DecodeResult(Session& session, FrontEnd& ui, const PictureRecord& picture,
                                           const std::vector<uint8_t>& stream);

// The preview as a PNG file at `path`, written as every output is; `path`
// has passed CheckOutputFile.
void WriteResultPng(Files& files, const std::string& path, const PreviewPicture& result);

// "16,147 of 18,000 bytes of the room; in place" (or "; moved into unoccupied flash").
std::string ResultSummary(size_t length, int32_t room, Placement placement);

}  // namespace mirvane
