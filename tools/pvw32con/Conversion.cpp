#include "pvw32con/Conversion.h"

#include "pvw32con/FirstPass.h"
#include "pvw32con/SecondPass.h"

namespace tools {

bool ConvertWithoutImageLibrary(const ConvertRequest& request) {
  if (IsSecondPass(request)) {
    ConvertSecondPass(request);
    return true;
  }
  if (request.format != OutputFormat::Bmp) return false;  // a JPEG output with edits
  // Not read twice when the image library's converter reads it anyway.
  if (!EditsWithoutImageLibrary(request)) return false;
  const JpegSource source = ReadJpegSource(request);
  return ConvertJpegToBmp(source.bytes, request);
}

}  // namespace tools
