#include "commands/GridText.h"

#include <cmath>

#include "firmware/NumberFormat.h"
#include "firmware/PictureReport.h"

namespace mirvane {

std::array<std::string, kGridColumns> GridRow(int row, const PictureRecord& record) {
  return {std::to_string(row) + (record.RefRecordAddr != 0 ? "*" : ""), KindCell(record, false),
          "0x" + Hex8(record.StreamStart), SizeCell(record.DataSize), SizeCell(record.SpareSize)};
}

std::string KindCell(const PictureRecord& record, bool old_copy) {
  return UpperKindName(record.Kind) + " Video " + PadNumber(record.Width, 4) + "x" + PadNumber(record.Height, 4) +
         ", " + FrameRateText(record.FrameRate) + " fps" + (old_copy ? " (old copy, not shown by the player)" : "");
}

std::string FrameRateText(double rate) { return Fixed2(std::llround(rate * 100.0), 100, 4); }

std::string SizeCell(int32_t bytes) { return std::to_string(bytes) + " B (" + KiloBytes(bytes) + " kB)"; }

}  // namespace mirvane
