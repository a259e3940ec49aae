#pragma once

#include "app/WindowOps.h"
#include "firmware/FirmwareState.h"

namespace mirvane {

inline constexpr const char* kMpeg2VideoFilter = "MPEG2 Video (*.m2v)|*.m2v";
inline constexpr const char* kMpeg4VideoFilter = "MPEG4 Video (*.m4v)|*.m4v";

// "Save MPEG video" on the selected picture: reads the chosen firmware file,
// proposes "<base>_<n>.m2v" or ".m4v" by the picture's kind and writes the
// extracted stream to the confirmed name (recorded as LastPath), then logs
// "Original videostream #n saved.". Returns false when the dialog was
// cancelled: then nothing is written and nothing logged.
bool Savevideo1Click(FirmwareState& state, WindowOps& window);

}  // namespace mirvane
