#pragma once

#include "pvw32con/PictureFile.h"

namespace tools {

// Where the turn and the mirrors of a request take a picture's pixels, as one
// step: output pixel (x, y) shows the source pixel found by exchanging x and
// y when `transposed`, then counting the source column from the right when
// `reversed_columns` and the source row from the bottom when `reversed_rows`.
// Every combination of quarter turns and mirrors is one of these eight.
struct Orientation {
  bool transposed = false;
  bool reversed_columns = false;
  bool reversed_rows = false;
};

// The picture turned `rotate_clockwise` degrees (0, 90, 180 or 270), then
// mirrored left to right, then top to bottom: the order of the edits.
Orientation OrientationOf(int rotate_clockwise, bool mirror_left_right, bool mirror_top_bottom);

// The size of a `source`-sized picture after `o`.
PictureSize OrientedSize(PictureSize source, Orientation o);

// The source pixel shown at output pixel (x, y), the source `source` large.
struct SourcePixel {
  int x = 0;
  int y = 0;
};
SourcePixel SourceOf(int x, int y, PictureSize source, Orientation o);

}  // namespace tools
