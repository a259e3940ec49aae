#include "pvw32con/Orientation.h"

#include <utility>

namespace tools {

Orientation OrientationOf(int rotate_clockwise, bool mirror_left_right, bool mirror_top_bottom) {
  Orientation o;
  switch (rotate_clockwise) {
    case 90:  // the top-left corner goes to the top right: column x shows source row H-1-x
      o = {true, false, true};
      break;
    case 180:
      o = {false, true, true};
      break;
    case 270:  // the top-left corner goes to the bottom left: row y shows source column W-1-y
      o = {true, true, false};
      break;
    default:
      break;
  }
  // A mirror counts the output's columns (or rows) from the other end; after
  // a quarter turn those run along the source's rows (or columns).
  bool& columns = o.transposed ? o.reversed_rows : o.reversed_columns;
  bool& rows = o.transposed ? o.reversed_columns : o.reversed_rows;
  if (mirror_left_right) columns = !columns;
  if (mirror_top_bottom) rows = !rows;
  return o;
}

PictureSize OrientedSize(PictureSize source, Orientation o) {
  return o.transposed ? PictureSize{source.height, source.width} : source;
}

SourcePixel SourceOf(int x, int y, PictureSize source, Orientation o) {
  if (o.transposed) std::swap(x, y);
  return {o.reversed_columns ? source.width - 1 - x : x, o.reversed_rows ? source.height - 1 - y : y};
}

}  // namespace tools
