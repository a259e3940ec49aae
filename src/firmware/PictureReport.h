#pragma once

#include <string>

#include "app/WindowOps.h"
#include "firmware/PictureRecord.h"

namespace mirvane {

// "MPEG2 Video 720x576 25.00 fps stream found at 0x... - 0x...,"
std::string StreamFoundLine(const PictureRecord& record);

// "Picture data size is 0x1170 (70000 bytes)": the hexadecimal part shows
// only the low 16 bits, the decimal part is whole.
std::string DataSizeLine(const PictureRecord& record);

// Writes grid row `row` (1-based) for the record; adds the row first unless
// it is the first picture row, which the grid always has.
void WriteGridRow(WindowOps& window, int row, const PictureRecord& record);

}  // namespace mirvane
