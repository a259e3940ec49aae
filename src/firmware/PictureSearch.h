#pragma once

#include "app/WindowOps.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareState.h"

namespace mirvane {

// Scans the normalised firmware for background pictures: every MPEG-2
// sequence header (00 00 01 B3) and every MPEG-4 chunk tag ("00dc"/"00cd")
// whose 4-byte window starts below file size - 4 is examined in order, and
// the scan goes on where each discovery leaves it. Fills the picture table
// and the grid, then writes the closing report and sets the controls.
// Progress and pending events are handled about every 1% of the file.
void SearchPictures(FirmwareState& state, WindowOps& window, const FirmwareImage& image);

}  // namespace mirvane
