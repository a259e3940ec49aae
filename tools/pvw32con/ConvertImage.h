#pragma once

#include "pvw32con/ConvertRequest.h"

namespace tools {

// Reads request.input (any format ImageMagick reads), applies the request's
// edits and writes request.output: a 24-bit (or, after colour reduction,
// palette) BMP, or a baseline JPEG of three colour components at the
// request's quality. Throws std::runtime_error naming the file and the
// failure; no output file is left then.
void ConvertImage(const ConvertRequest& request);

}  // namespace tools
