#include "firmware/AnalyseFirmware.h"

#include "firmware/LoadFirmware.h"
#include "firmware/PictureSearch.h"
#include "firmware/UnoccupiedSpace.h"

namespace mirvane {

void AnalyseFirmware(FirmwareState& state, WindowOps& window, const std::string& path) {
  FirmwareImage image = LoadFirmware(state, window, path);
  FindUnoccupiedSpace(state, window, image);
  SearchPictures(state, window, image);
}

}  // namespace mirvane
