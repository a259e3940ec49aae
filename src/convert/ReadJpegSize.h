#pragma once

#include <cstdint>
#include <string>

namespace mirvane {

struct JpegSize {
  bool Valid = false;
  uint16_t Width = 0;   // meaningful only when Valid
  uint16_t Height = 0;
};

// Walks the JPEG's markers to its baseline frame header (FF C0). The marker
// right after the start of image is skipped unexamined; every marker other
// than C0 is passed over as a segment by its length field, the start of scan
// included, so the walk runs on into the compressed data. A byte other than
// FF at a marker position, or any read past the end, makes the file not
// valid. Throws IoError when the file cannot be read.
JpegSize ReadJpegSize(const std::string& path);

}  // namespace mirvane
