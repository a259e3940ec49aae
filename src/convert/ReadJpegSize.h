#pragma once

#include <cstdint>
#include <string>

namespace mirvane {

struct JpegSize {
  bool Valid = false;
  uint16_t Width = 0;   // meaningful only when Valid
  uint16_t Height = 0;
  // A frame header of a kind the converter cannot decode (lossless, or
  // arithmetic-coded): the file is a JPEG, but not one that can be converted.
  bool Unsupported = false;
  // The EXIF orientation (1 to 8; 1 = as stored), from an APP1 "Exif"
  // segment met on the way to the frame header.
  int Orientation = 1;
};

// Walks the JPEG's markers to its frame header: baseline (FF C0), extended
// sequential (C1) or progressive (C2) give the size; lossless (C3, C7, CB,
// CF) and arithmetic-coded (C9, CA, CD, CE) ones end the walk as
// Unsupported. The marker right after the start of image is passed over
// without being taken for a frame header (an EXIF segment there is read);
// every other marker is passed over as a segment by its length field, the
// start of scan included, so the walk runs on into the compressed data. A
// byte other than FF at a marker position, or any read past the end, makes
// the file not valid. Throws IoError when the file cannot be read.
JpegSize ReadJpegSize(const std::string& path);

// The EXIF orientation of the JPEG file (1 to 8), 1 when it has none or
// cannot be read: the conversion turns the picture upright by it.
int ReadJpegOrientation(const std::string& path);

}  // namespace mirvane
