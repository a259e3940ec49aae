#pragma once

#include <cstdint>
#include <optional>

#include "app/WindowOps.h"
#include "convert/NewStream.h"
#include "firmware/FirmwareState.h"

namespace mirvane {

// Converts the accepted JPEG (state.Source) into a single-picture stream of
// the selected picture's kind, size and frame rate whose length fits `room`:
// the converter prepares a JPEG of exactly the picture's size with the
// window's colour and orientation choices, then the encoders are run at the
// settings FitSearch chooses. Sets NtscRate and ImagePath (the encoder's
// output in TempDir).
//
// Returns the stream to write (for MPEG-4 without the encoder's 10 header
// bytes), or nothing after reporting why: "Error with target file creation!"
// when an attempt left no output (the work files then stay for a look), or
// the failure line and box when no setting fitted.
std::optional<NewStream> ConvertJpeg(FirmwareState& state, WindowOps& window, int32_t room);

}  // namespace mirvane
