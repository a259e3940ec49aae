#pragma once

#include <optional>
#include <string>

#include "commands/Session.h"
#include "commands/FrontEnd.h"

namespace mirvane {

inline constexpr const char* kMpeg2VideoFilter = "MPEG2 Video (*.m2v)|*.m2v";
inline constexpr const char* kMpeg4VideoFilter = "MPEG4 Video (*.m4v)|*.m4v";

// "Save MPEG video" on the selected picture: writes its extracted stream to
// `output` (a temporary
// file beside it, renamed over it: never cut short, never through a link),
// then logs "Original videostream #n saved." (a fixed text, kept as it is: see
// "Texts kept as they are" in docs/architecture.md). The firmware must still be the
// file analysed, and `output` must not be a directory, the firmware file or
// one of its backups (CheckOutputFile): IoError otherwise, nothing written.
void SavePictureStream(Session& session, FrontEnd& ui, const std::string& output);

// The window's dialog in front of SavePictureStream: proposes
// "<base>_<n>.m2v" or ".m4v" by the picture's kind and saves to the confirmed
// name, which it returns. The stream is read before the dialog shows, so a
// firmware that cannot be read asks for no name. A cancelled dialog writes
// and logs nothing and returns nothing.
std::optional<std::string> AskAndSavePictureStream(Session& session, FrontEnd& ui);

}  // namespace mirvane
