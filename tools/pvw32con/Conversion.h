#pragma once

#include "pvw32con/ConvertRequest.h"

namespace tools {

// The conversion without the image library, where the converter does it
// itself: the second pass (SecondPass.h) and the common first pass
// (FirstPass.h). Returns false, having written nothing, where the image
// library must do the request (ConvertImage.h). Throws std::runtime_error
// naming the file and the failure in plain words; no output file is left
// then.
bool ConvertWithoutImageLibrary(const ConvertRequest& request);

}  // namespace tools
