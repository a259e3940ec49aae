#pragma once

#include <optional>
#include <string>

#include "commands/Session.h"
#include "commands/FrontEnd.h"

namespace mirvane {

// Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
inline constexpr const char* kTgaFilter = "Targa Graph Image file (.tga)|*.tga";
inline constexpr const char* kTgaSaveError = "Error with saving TGA image!";

// "Save TGA picture" on the selected picture, of either kind: decodes it (its
// stream extracted to "$mpeg.m2v" or
// "$mpeg.m4v", the kind's decoder writing "$tga.tga", all in the work
// directory) and writes the picture to `base` + ".tga" as every output is
// written (a temporary file beside it, renamed over it); logs "Original TGA
// picture #n saved.", or shows "Error with saving TGA image!" and returns
// false when the decoder made no picture. The work files are gone when the
// command ends, cancelled or not, and nothing is left beside the output. The
// firmware must still be the file analysed, and `base` + ".tga" must not be a
// directory, the firmware file or one of its backups: IoError before the
// decoder runs.
bool SavePictureAsTga(Session& session, FrontEnd& ui, const std::string& base);

// The window's dialog in front of SavePictureAsTga: the stream is extracted
// first (a firmware that cannot be read asks for no name), then the dialog
// proposes "<base>_<n>" without extension and the picture is saved to the
// confirmed name with ".tga" appended, so a name typed with ".tga" ends in
// ".tga.tga". Returns the confirmed name when the picture was saved; nothing
// when the dialog was cancelled (no decoder runs) or no picture was saved.
std::optional<std::string> AskAndSavePictureAsTga(Session& session, FrontEnd& ui);

}  // namespace mirvane
