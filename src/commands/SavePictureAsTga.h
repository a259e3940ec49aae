#pragma once

#include "commands/Session.h"
#include "commands/Window.h"

namespace mirvane {

inline constexpr const char* kTgaFilter = "Targa Graph Image file (.tga)|*.tga";
inline constexpr const char* kTgaSaveError = "Error with saving TGA image!";

// "Save TGA picture" on the selected picture, of either kind. The stream is
// extracted to "$mpeg.m2v" (MPEG-2) or "$mpeg.m4v" (MPEG-4) before the
// dialog, which proposes "<base>_<n>" without extension; the kind's decoder
// writes the confirmed name with ".tga" appended, so a name typed with ".tga"
// ends in ".tga.tga". Logs "Original TGA picture #n saved." when the decoder
// wrote the picture, and shows "Error with saving TGA image!" when it did
// not. The extracted stream is gone when the command ends. Returns true when
// the picture was saved. A confirmed name that is a directory, or whose
// ".tga" is a directory or the firmware file itself, is an IoError before the
// decoder runs.
bool SavePictureAsTga(const Session& session, Window& window);

}  // namespace mirvane
