#include "replace/JpegRoad.h"

namespace mirvane {

// This build has no JPEG conversion yet: the replacement stops before it
// writes anything.
std::optional<NewStream> RunJpegRoad(FirmwareState&, WindowOps& window, int32_t) {
  window.ShowMessage("Converting a JPEG picture is not available in this build. "
                     "Choose a ready-made MPEG stream instead.",
                     "Error!", MessageIcon::Error);
  return std::nullopt;
}

}  // namespace mirvane
