#include "firmware/PictureReport.h"

#include "firmware/NumberFormat.h"
#include "platform/Paths.h"

namespace mirvane {

// Every value other than Mpeg2 reads as "Mpeg4", the zero of an unfilled record included.
const char* KindName(StreamKind kind) { return kind == StreamKind::Mpeg2 ? "Mpeg2" : "Mpeg4"; }

std::string UpperKindName(StreamKind kind) { return AsciiUpper(KindName(kind)); }

std::string StreamFoundLine(const PictureRecord& record) {
  return UpperKindName(record.Kind) + " Video " + std::to_string(record.Width) + "x" +
         std::to_string(record.Height) + (record.FrameRate == 29.97 ? " 29.97 fps " : " 25.00 fps ") +
         "stream found at 0x" + Hex8(record.StreamStart) + " - 0x" + Hex8(record.StreamEnd) + ",";
}

std::string DataSizeLine(const PictureRecord& record) {
  return "Picture data size is 0x" + HexSize(record.DataSize) + " (" +
         std::to_string(record.DataSize) + " bytes)";
}

}  // namespace mirvane
