#pragma once

#include <string>

#include "commands/Session.h"
#include "commands/Window.h"

namespace mirvane {

inline constexpr const char* kMpeg2VideoFilter = "MPEG2 Video (*.m2v)|*.m2v";
inline constexpr const char* kMpeg4VideoFilter = "MPEG4 Video (*.m4v)|*.m4v";

// "Save MPEG video" on the selected picture: proposes "<base>_<n>.m2v" or
// ".m4v" by the picture's kind and saves to the confirmed name
// (WritePictureStream). Returns false when the dialog was cancelled: then
// nothing is written and nothing logged.
bool SavePictureStream(Session& session, Window& window);

// Writes the selected picture's extracted stream to `output` (a temporary
// file beside it, renamed over it: never cut short, never through a link),
// then logs "Original videostream #n saved." (a fixed text, kept as it is: see
// "Texts kept as they are" in docs/architecture.md). The firmware must still be the
// file analysed, and `output` must not be a directory, the firmware file or
// one of its backups (CheckOutputFile): IoError otherwise, nothing written.
void WritePictureStream(Session& session, Window& window, const std::string& output);

}  // namespace mirvane
