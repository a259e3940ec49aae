#pragma once

#include <optional>
#include <string>

#include "commands/Session.h"
#include "commands/FrontEnd.h"

namespace mirvane {

// The Open Image dialog's filters, by the kind of the selected picture; the
// JPEG entry comes first, so the dialog starts on it.
inline constexpr const char* kMpeg2ImageFilter =
    "JPEG picture (*.jpeg; *.jpg)|*.jpg;*.jpeg|Custom MPEG2 video (*.m2v;*.mpg; *.mpeg)|*.m2v;*.mpg;*.mpeg";
inline constexpr const char* kMpeg4ImageFilter =
    "JPEG picture (*.jpeg; *.jpg)|*.jpg;*.jpeg|Custom MPEG4 video (*.m4v;*.mpg; *.mpeg)|*.m4v;*.mpg;*.mpeg";

// The largest width and height of a JPEG source.
inline constexpr int kMaxJpegSide = 16384;

// "Open Image file" on `path`: takes it as the replacement. A name ending in .jpg or
// .jpeg (any case) is a JPEG picture and must pass ReadJpegSize, else
// "JPEG file corrupted!" and nothing changes, and be at most kMaxJpegSide
// in each direction, else an "ERROR!" box and nothing changes (either
// refusal also says why in the log); any other name is a ready-made stream.
// An accepted file becomes the session's source, sets image_opened, the
// source panel, the two option groups (enabled for a JPEG only) and
// "Replace Image", which stays off while a ready-made stream does not suit
// the selected picture (ShowReplaceReadiness, with the reason in the log).
// Returns whether the file was accepted.
bool ChooseReplacement(Session& session, FrontEnd& ui, const std::string& path);

// The window's dialog in front of ChooseReplacement, its filter by the kind
// of the selected picture: returns the path accepted, or nothing when the
// dialog was cancelled (which changes nothing) or the file refused.
std::optional<std::string> AskAndChooseReplacement(Session& session, FrontEnd& ui);

}  // namespace mirvane
