#include "firmware/AnalyseFirmware.h"

#include "firmware/LoadFirmware.h"
#include "firmware/PictureSearch.h"
#include "firmware/UnoccupiedSpace.h"

namespace mirvane {

FirmwareImage AnalyseFirmware(FirmwareState& state, AnalysisListener& listener, Files& files, const std::string& path,
                     const std::string& work_dir, bool hash_content) {
  FirmwareImage image = LoadFirmware(state, listener, files, path, work_dir, hash_content);
  FindUnoccupiedSpace(state, listener, image);
  SearchPictures(state, listener, image);
  image.CheckNotShortened();
  return image;
}

}  // namespace mirvane
