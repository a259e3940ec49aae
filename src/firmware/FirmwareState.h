#pragma once

#include <cstdint>
#include <string>

#include "convert/ReplacementSource.h"
#include "firmware/PictureRecord.h"

namespace mirvane {

// Everything the program knows about the opened firmware; one instance per
// program run, empty at start. The analysis is the only writer of the picture
// table and of the byte-order and addressing values; a replacement changes
// only FreeSpaceAddr and FreeSpaceSize.
struct FirmwareState {
  std::string AppDir;   // where the external programs are looked for
  std::string TempDir;  // the private work directory
  std::string FirmwarePath;
  std::string FirmwareName;
  std::string LastPath;
  std::string ImagePath;  // the stream file a replacement writes

  int16_t FirstWord = 0;  // first two bytes, little-endian, after normalisation
  bool ByteSwapped = false;
  uint32_t FreeSpaceAddr = 0;
  int32_t FreeSpaceSize = 0;
  int32_t FlashSegmentBase = 0;
  uint16_t RegionPage = 0;
  uint16_t RegionSegment = 0;
  uint16_t RegionLength = 0;

  PictureTable Pictures{};
  int32_t SelectedPicture = 0;
  // Pictures found by the latest analysis; entries past it keep older content.
  int PictureCount = 0;
  bool PicturesFound = false;
  bool NtscRate = false;
  bool ImageOpened = false;
  ReplacementSource Source;  // set by "Open Image file"

  const PictureRecord& Selected() const { return Pictures.at(static_cast<size_t>(SelectedPicture)); }
};

}  // namespace mirvane
