#pragma once

#include <cstdint>
#include <optional>

#include "app/WindowOps.h"
#include "convert/NewStream.h"
#include "firmware/FirmwareState.h"

namespace mirvane {

// Converts the accepted JPEG source (state.Source) into a still of the
// selected picture's kind, size and frame rate whose stream length fits
// `room`, and returns it; or reports why not and returns nothing, so that
// the replacement ends with nothing written.
std::optional<NewStream> RunJpegRoad(FirmwareState& state, WindowOps& window, int32_t room);

}  // namespace mirvane
