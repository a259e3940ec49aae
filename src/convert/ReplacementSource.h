#pragma once

#include <cstdint>
#include <string>

namespace mirvane {

// The replacement file last accepted by "Open Image file"; empty until then.
struct ReplacementSource {
  enum class SourceKind { None, JpegPicture, CustomStream };

  std::string Path;  // as the file dialog returned it
  SourceKind Kind = SourceKind::None;  // by the file name's extension alone
  uint16_t Width = 0;   // JPEG only, for the source panel
  uint16_t Height = 0;  // JPEG only
};

}  // namespace mirvane
