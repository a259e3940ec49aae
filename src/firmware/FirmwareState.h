#pragma once

#include <cstdint>
#include <string>

#include "firmware/PictureRecord.h"
#include "platform/FileIdentity.h"

namespace mirvane {

// What the analysis found in the opened firmware: the file, its byte order,
// the unoccupied area, the firmware's addressing values and the pictures.
// The analysis is the only writer. A replacement changes nothing here: it
// works out where the unoccupied area goes on (ReplacementDone::free_space)
// and, once committed, the firmware is analysed again
// (FollowReplacedPicture), which replaces the whole state.
struct FirmwareState {
  std::string FirmwarePath;
  std::string FirmwareName;
  // The file as it was analysed (as the user chose it, before any byte-order
  // normalisation): a replacement writes only into that same file.
  FileIdentity Identity;

  int16_t FirstWord = 0;  // first two bytes, little-endian, after normalisation
  bool ByteSwapped = false;
  uint32_t FreeSpaceAddr = 0;
  int32_t FreeSpaceSize = 0;
  int32_t FlashSegmentBase = 0;
  uint16_t RegionPage = 0;
  uint16_t RegionSegment = 0;
  uint16_t RegionLength = 0;

  PictureTable Pictures{};
  // Pictures found by the latest analysis; entries past it keep older content.
  int PictureCount = 0;
  bool PicturesFound = false;
};

}  // namespace mirvane
