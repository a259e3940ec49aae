#include "firmware/PictureReport.h"

#include "firmware/NumberFormat.h"

namespace mirvane {
namespace {

const char* KindWord(const PictureRecord& record) {
  return record.Kind == StreamKind::Mpeg2 ? "MPEG2" : "MPEG4";
}

bool IsNtsc(const PictureRecord& record) { return record.FrameRate == 29.97; }

}  // namespace

std::string StreamFoundLine(const PictureRecord& record) {
  return std::string(KindWord(record)) + " Video " + std::to_string(record.Width) + "x" +
         std::to_string(record.Height) + (IsNtsc(record) ? " 29.97 fps " : " 25.00 fps ") +
         "stream found at 0x" + Hex8(record.StreamStart) + " - 0x" + Hex8(record.StreamEnd) + ",";
}

std::string DataSizeLine(const PictureRecord& record) {
  return "Picture data size is 0x" + Hex4(static_cast<uint32_t>(record.DataSize)) + " (" +
         std::to_string(record.DataSize) + " bytes)";
}

void WriteGridRow(WindowOps& window, int row, const PictureRecord& record) {
  if (row > 1) window.SetGridRowCount(row + 1);
  window.SetGridCell(0, row, std::to_string(row) + (record.RefRecordAddr != 0 ? "*" : ""));
  window.SetGridCell(1, row, std::string(KindWord(record)) + " Video " +
                                 PadNumber(record.Width, 4) + "x" + PadNumber(record.Height, 4) +
                                 ", " + FrameRateText(record.FrameRate) + " fps");
  window.SetGridCell(2, row, "0x" + Hex8(record.StreamStart));
  window.SetGridCell(3, row, SizeCell(record.DataSize));
  window.SetGridCell(4, row, SizeCell(record.SpareSize));
}

}  // namespace mirvane
