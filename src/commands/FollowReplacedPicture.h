#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/Session.h"
#include "commands/FrontEnd.h"
#include "replace/WriteStream.h"

namespace mirvane {

// After a committed replacement: analyses the firmware again, as "Open
// Firmware file" would (log, grid, unoccupied area), so that every later
// View, Save or Replace works on the file as it now is, and moves the
// selection to the replaced picture, where it was written. This analysis is
// not cancelled: the file is already written.
//
// The lines tell where the picture now lies and whether the firmware's
// pointer to it was found. When the analysis does not find a picture from
// written.StreamStart to written.StreamEnd: for a write that was checked
// before its commit (`checked`), an IoError, since the file then holds
// something else than what was written; for one the user had written
// although the check said it would not be found, found is false and the one
// line says so.
struct FollowedPicture {
  std::vector<std::string> lines;
  bool found = true;
};
FollowedPicture FollowReplacedPicture(Session& session, FrontEnd& ui, const StreamWritten& written, int64_t length,
                                      bool checked);

}  // namespace mirvane
