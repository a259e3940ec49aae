/*
 * Analyses the firmware again after a write and looks for the new picture by the offsets at which
 * it was written. A match moves the selection there and yields two lines for the user; a mismatch
 * is an error if the write had been checked beforehand.
 */
#include "commands/FollowReplacedPicture.h"

#include "commands/OpenFirmware.h"
#include "firmware/NumberFormat.h"
#include "platform/IoError.h"

namespace mirvane {

FollowedPicture FollowReplacedPicture(Session& session, FrontEnd& ui, const StreamWritten& written, int64_t length,
                                      bool checked) {
  const std::string path = session.firmware.FirmwarePath;
  AnalyseAfterWrite(session, ui);

  const FirmwareState& state = session.firmware;
  // The check before the commit analysed these very bytes and did not find
  // the picture as written: the same analysis of the file cannot either.
  if (!checked)
    return {{"Written as asked, but the analysis does not find the picture there as written: the player may not "
             "find it either"},
            false};
  // The start offset identifies the picture, and its end must then agree as well. The row is
  // searched for afresh because a moved picture may be listed at another place than before.
  for (int k = 0; k < state.PictureCount; ++k) {
    const PictureRecord& record = state.Pictures[static_cast<size_t>(k)];
    if (record.StreamStart != written.StreamStart) continue;
    if (record.StreamEnd != written.StreamEnd)
      throw IoError(path, written.StreamStart,
                    "the new picture was written here up to 0x" + Hex8(written.StreamEnd) +
                        ", but the analysis finds a picture up to 0x" + Hex8(record.StreamEnd));
    // The session counts from 0 and the grid from 1: k = 2 is shown as picture 3.
    session.selected = k;
    ui.SelectGridRow(k + 1);
    return {{"Analysed again: the new picture is picture " + std::to_string(k + 1) + ", at 0x" + Hex8(written.StreamStart) + " (" +
                std::to_string(length) + " bytes), as written.",
            record.RefRecordAddr != 0
                ? "The firmware's pointer to it was found at 0x" + Hex8(record.RefRecordAddr) + "."
                : "The firmware's pointer to it was not found."}};
  }
  throw IoError(path, written.StreamStart,
                "the new picture was written here, but the analysis does not find it again");
}

}  // namespace mirvane
