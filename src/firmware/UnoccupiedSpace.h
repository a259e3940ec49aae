#pragma once

#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareState.h"
#include "platform/Listener.h"

namespace mirvane {

// Finds the longest run of erased flash (0xFFFFFFFF words) and the firmware's
// addressing values: the page of the region marker (00 00 00 00 "NULL CHE"
// at a paragraph) and, from the start-up code 8E D8 BE 00 at offsets 256..511,
// the region's segment and length and the flash segment base 0x4000.
//
// The scan runs only for firmware beginning FA A1. It walks paragraphs, follows
// each erased run word by word and stops at file size - 128. An area is kept
// only when the scan ended inside an erased run longer than 256 bytes (the
// reported area is the longest run seen, which may lie earlier). A region
// marker without the start-up code withdraws the area.
void FindUnoccupiedSpace(FirmwareState& state, Listener& listener, const FirmwareImage& image);

}  // namespace mirvane
