#pragma once

#include "firmware/AnalysisListener.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareState.h"

namespace mirvane {

// Scans the normalised firmware for background pictures: every MPEG-2
// sequence header (00 00 01 B3) and every MPEG-4 chunk tag ("00dc"/"00cd")
// whose 4-byte window starts below file size - 4 is examined in order, and
// the scan goes on where each discovery leaves it. Fills the picture table
// reports each picture, then writes the closing report. Progress and an idle
// moment come about every 1% of the file.
void SearchPictures(FirmwareState& state, AnalysisListener& listener, const FirmwareImage& image);

}  // namespace mirvane
