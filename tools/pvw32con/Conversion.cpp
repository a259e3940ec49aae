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
  const JpegSource source = ReadJpegSource(request);
  return ConvertJpegToBmp(source.bytes, request);
}

}  // namespace tools
