#pragma once

#include "commands/Session.h"
#include "commands/Window.h"

namespace mirvane {

inline constexpr const char* kTgaLoadError = "Error with loading TGA image!";

// "View" (and a double click on the grid) on the selected picture.
// MPEG-2: the stream is extracted to "$mpeg.m2v", decoded to "$tga.tga" and
// shown in a new preview window, or "Error with loading TGA image!" when no
// picture came out; both working files are gone when the command ends.
// MPEG-4: the stream is extracted to "$mpeg.m4v" and handed to the desktop;
// that file stays until the program ends (the player may still read it).
void ViewPicture(const Session& session, Window& window);

}  // namespace mirvane
