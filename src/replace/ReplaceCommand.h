#pragma once

#include "app/WindowOps.h"
#include "firmware/FirmwareState.h"
#include "replace/ReplaceFiles.h"

namespace mirvane {

enum class ReplaceOutcome {
  Replaced,  // the new picture is in the firmware file
  NoResult,  // declined, or the source was refused: every file is as it was
};

// "Replace Image": replaces the selected picture with the accepted source.
//
// In this order: the firmware file (and for a byte-swapped firmware its
// working copy "$tmp.bin") must be writable, else IoError before anything
// else; the room where the picture lies; the offer to move it into the
// unoccupied area, with that area's room; the source road (a ready-made
// stream is checked, a JPEG converted for the room); for a ready-made stream
// longer than the room, the "Confirmation" question; then the stream write,
// the pointer rewrite, the checksum of an update image and the byte order of
// a byte-swapped firmware, all in memory; then the commit of every changed
// file at once. An IoError at any step leaves every file and the unoccupied
// area as they were. The log lines of the write appear once it is committed.
ReplaceOutcome Button3Click(FirmwareState& state, WindowOps& window, ReplaceFiles& files);

// The same on the disk's files.
ReplaceOutcome Button3Click(FirmwareState& state, WindowOps& window);

}  // namespace mirvane
