#pragma once

#include <string>

#include "firmware/PictureRecord.h"

namespace mirvane {

// "Mpeg2" or "Mpeg4": the kind's name as the JSON output spells it.
const char* KindName(StreamKind kind);
// "MPEG2" or "MPEG4": the kind's name as the log, the grid and the messages
// write it.
std::string UpperKindName(StreamKind kind);

// "MPEG2 Video 720x576 25.00 fps stream found at 0x... - 0x...,"
std::string StreamFoundLine(const PictureRecord& record);

// "Picture data size is 0x11170 (70000 bytes)": both parts give the whole
// size (at least four hexadecimal digits).
std::string DataSizeLine(const PictureRecord& record);

}  // namespace mirvane
