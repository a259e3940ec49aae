/*
 * Formats one picture record as the text cells of its grid row, in column order.
 */
#include "commands/GridText.h"

#include "firmware/NumberFormat.h"
#include "firmware/PictureReport.h"
#include "platform/Paths.h"

namespace mirvane {

std::array<std::string, kGridColumns> GridRow(int row, const PictureRecord& record) {
  // Row 3 with a nonzero RefRecordAddr reads "3*"; with zero it reads "3".
  return {std::to_string(row) + (record.RefRecordAddr != 0 ? "*" : ""),
          AsciiUpper(KindName(record.Kind)) + " Video " + PadNumber(record.Width, 4) + "x" +
              PadNumber(record.Height, 4) + ", " + FrameRateText(record.FrameRate) + " fps",
          "0x" + Hex8(record.StreamStart), SizeCell(record.DataSize), SizeCell(record.SpareSize)};
}

}  // namespace mirvane
