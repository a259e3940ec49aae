#pragma once

#include "commands/Session.h"
#include "commands/FrontEnd.h"

namespace mirvane {

// The preview's shown size: as wide as the TV shows the stored height at
// the aspect code's display aspect (a 720x576 4:3 picture at 768x576); the
// title keeps the stored size.
void ShowAtDisplayAspect(PreviewPicture& preview, int aspect_code);

// Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
inline constexpr const char* kTgaLoadError = "Error with loading TGA image!";

// "View" (and a double click on the grid) on the selected picture, of either
// kind: the stream is extracted to "$mpeg.m2v" (MPEG-2) or "$mpeg.m4v"
// (MPEG-4), decoded by the kind's decoder to "$tga.tga" and shown in a new
// preview window, or "Error with loading TGA image!" when no picture came
// out; both working files are gone when the command ends.
void ViewPicture(Session& session, FrontEnd& ui);

// "Open in the video player": the selected picture's stream is extracted to
// "$play.m2v" or "$play.m4v" and handed to the desktop's player. The file
// stays until the program ends (the player may still read it).
void OpenInVideoPlayer(Session& session, FrontEnd& ui);

}  // namespace mirvane
