#include "commands/SelectedStream.h"

#include "firmware/StreamExtraction.h"

namespace mirvane {

std::vector<uint8_t> ExtractSelectedStream(Session& session) {
  // The bytes are normalised: no byte order to undo.
  const FirmwareImage firmware(session.firmware.FirmwarePath, session.analysed.CheckedBytes(session.files));
  return ExtractStream(session.Selected(), false, firmware);
}

}  // namespace mirvane
