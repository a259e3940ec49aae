#pragma once

#include "firmware/FirmwareState.h"

namespace mirvane {

// Whether the player does not show picture `index` (from 0): no pointer of
// the firmware leads to it, while the analysis found the pointers of another
// picture of the firmware (so it knows this firmware's pointers). A move
// leaves exactly that behind: the old stream stays in the flash and the
// pointers go to the new place. In a firmware whose pointers the analysis
// finds for no picture, nothing says which pictures the player shows, and
// none is marked.
bool IsNotShown(const FirmwareState& state, int index);

}  // namespace mirvane
