#pragma once

#include "pvw32con/ConvertRequest.h"

namespace tools {

// The conversion on the image library (ImageMagick), for what the converter
// does not do without it (Conversion.h): a first pass with colour reduction
// or greyscale, or of a JPEG whose colours libjpeg-turbo does not turn into
// RGB; a JPEG output with edits. The library must have been started
// (ImageLibrary.h). Reads request.input, applies the request's edits and
// writes request.output: a 24-bit (or, after colour reduction, palette)
// BMP, or a baseline JPEG of three colour components at the request's
// quality.
//
// The input is decoded by the coder of its pass only, never by what its
// bytes look like: the first pass (a BMP output) reads a JPEG, the second
// (a JPEG output) a BMP. A JPEG may be at most kMaxSourceSide in each
// direction and is decoded at most kMaxWorkSide large; a BMP and the output
// must fit the work limits (ConverterLimits.h).
//
// Throws std::runtime_error naming the file and the failure in plain words;
// no output file is left then. The output is written to the file name
// itself (no temporary name beside it): while it is written, its name is in
// OutputBeingWritten() (OutputFile.h), for a signal handler to remove.
void ConvertWithImageLibrary(const ConvertRequest& request);

}  // namespace tools
