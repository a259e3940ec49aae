#pragma once

#include <functional>

#include "pvw32con/ConvertRequest.h"
#include "pvw32con/OutputFile.h"

namespace tools {

// Reads request.input, applies the request's edits and writes
// request.output: a 24-bit (or, after colour reduction, palette) BMP, or a
// baseline JPEG of three colour components at the request's quality.
//
// The input is decoded by the coder of its pass only, never by what its
// bytes look like: the first pass (a BMP output) reads a JPEG, the second
// (a JPEG output) the first pass's BMP. A JPEG may be at most
// kMaxSourceSide in each direction and is decoded at most kMaxWorkSide
// large; a BMP and the output must fit the work limits (ConverterLimits.h).
//
// The common first pass (FirstPass.h) needs no image library; every other
// run calls `start_image_library` before its first use of it.
//
// Throws std::runtime_error naming the file and the failure in plain words;
// no output file is left then. The output is written to the file name
// itself (no temporary name beside it): while it is written, its name is in
// OutputBeingWritten() (OutputFile.h), for a signal handler to remove.
void ConvertImage(const ConvertRequest& request, const std::function<void()>& start_image_library);

}  // namespace tools
