#pragma once

namespace mirvane {

// Where a replacement writes the new stream: over the old picture, or into
// the unoccupied flash area found by the analysis.
enum class Placement { InPlace, Moved };

}  // namespace mirvane
