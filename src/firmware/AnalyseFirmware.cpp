/*
 * Runs the analysis steps in order, each adding its findings to one FirmwareState, for a file or
 * for bytes already in memory.
 */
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
  // Comes after both searches, so that it also covers the time they spent reading the image.
  image.CheckNotShortened();
  return image;
}

FirmwareState AnalyseBytes(const FirmwareState& loaded, std::span<const uint8_t> bytes) {
  // Starts empty and takes over just what loading set, so no earlier search result carries over.
  FirmwareState state;
  state.FirmwarePath = loaded.FirmwarePath;
  state.FirmwareName = loaded.FirmwareName;
  state.Identity = loaded.Identity;
  state.FirstWord = loaded.FirstWord;
  state.ByteSwapped = loaded.ByteSwapped;
  NullAnalysisListener quiet;
  const FirmwareImage image(loaded.FirmwarePath, bytes);
  FindUnoccupiedSpace(state, quiet, image);
  SearchPictures(state, quiet, image);
  return state;
}

}  // namespace mirvane
