#pragma once

#include <string>

#include <QString>

class QMimeData;

namespace mirvane::qt {

// What a file dropped on the main window is for.
enum class DropUse {
  None,               // not taken
  OpenFirmware,       // "Open Firmware file" with it
  ChooseReplacement,  // "Open Image file" with it
};

struct FileDrop {
  DropUse use = DropUse::None;
  QString path;
};

// Decides a drop by its file's name, as the dialogs' filters would list it:
// exactly one local file; a name the firmware dialog's filter matches opens
// it, one `replacement_filter` matches is chosen as the replacement. An empty
// `replacement_filter` takes no replacement ("Open Image file" is disabled).
FileDrop ClassifyDrop(const QMimeData& data, const std::string& replacement_filter);

// The log line for a drop that ClassifyDrop does not take, saying why: more
// than one file, not a local file, or a name neither dialog would list.
QString RefusedDropLine(const QMimeData& data, const std::string& replacement_filter);

}  // namespace mirvane::qt
