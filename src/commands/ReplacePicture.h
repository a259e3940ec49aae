#pragma once

#include "commands/Session.h"
#include "commands/FrontEnd.h"

namespace mirvane {

enum class ReplaceOutcome {
  Replaced,  // the new picture is in the firmware file
  NoResult,  // declined, or the source was refused: every file is as it was
  // Written as the user asked, although the analysis does not find the
  // picture there as written (the player may not either).
  WrittenUnfound,
  // Asked for a preview: the new picture was written to that file, and the
  // firmware is as it was.
  Previewed,
};

// "Replace Image": replaces the selected picture with the chosen source.
//
// In this order: the firmware file (and for a byte-swapped firmware its
// working copy "$tmp.bin") must be writable, else IoError before anything
// else; the firmware's lock is taken (held to the end) and the source must
// be a regular file no larger than the firmware; the room where the picture
// lies; the offer to move it into the unoccupied area, with that area's
// room; the source road (a ready-made stream is checked as a complete stream
// of the picture's kind, and one of another size or frame rate asks the
// ReplaceWithOtherFormat question; a JPEG is converted for the room); for a
// stream longer than the room, the "Confirmation" question with what lies in
// the way as its second paragraph (a stream that would pass the end of the
// file is refused instead); then the stream read again and checked once more
// (a stream that changed since is an IoError), the write and its
// all-or-nothing commit (ApplyReplacement), which writes only into the file
// that was analysed and keeps the original as NAME.orig unless
// options.keep_backup is off. An IoError at any step leaves every file and
// the unoccupied area as they were. The log lines of the write appear once it
// is committed; then the firmware is analysed again and the selection
// follows the picture to its new place (FollowReplacedPicture), and the
// completion box tells where it lies. A cancel (Cancelled) can come only
// before the commit.
//
// With a preview_png file name, everything up to the write happens, then the
// picture decoded from the very stream that would be written, at the TV's
// shape, is written to that file as a PNG picture (as every output is) and
// the command ends (Previewed) without touching the firmware. Without one but
// with options.show_result, that picture is shown (FrontEnd::ConfirmResult)
// after the stream's last check and before the write; Cancel there throws
// Cancelled with nothing written. A result that does not decode is refused
// (kResultNotDecoded) either way, and nothing is written.
ReplaceOutcome ReplacePicture(Session& session, FrontEnd& ui, const std::string& preview_png = {});

}  // namespace mirvane
