#pragma once

#include "commands/Session.h"
#include "commands/Window.h"

namespace mirvane {

inline constexpr const char* kMpeg2VideoFilter = "MPEG2 Video (*.m2v)|*.m2v";
inline constexpr const char* kMpeg4VideoFilter = "MPEG4 Video (*.m4v)|*.m4v";

// "Save MPEG video" on the selected picture: reads the chosen firmware file,
// proposes "<base>_<n>.m2v" or ".m4v" by the picture's kind and writes the
// extracted stream to the confirmed name, then logs
// "Original videostream #n saved.". Returns false when the dialog was
// cancelled: then nothing is written and nothing logged. A confirmed name
// that is a directory or the firmware file itself is an IoError, with
// nothing written.
bool SavePictureStream(const Session& session, Window& window);

}  // namespace mirvane
