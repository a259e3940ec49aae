#pragma once

#include <optional>
#include <string>

#include "commands/Question.h"
#include "export/TgaPreview.h"
#include "platform/Listener.h"

namespace mirvane {

// Controls whose enabled state the commands change.
enum class Control {
  PictureGrid,
  OpenImageButton,   // "Open Image file"
  ReplaceButton,     // "Replace Image" (only through EnableReplace)
  UseSpareCheckBox,  // "Use Spare space" (only through EnableReplace)
  ColorGroup,        // "Color control"
  OrientationGroup,  // "Orientation"
};

// Text panels of the main window.
enum class Panel {
  Firmware,  // the firmware's file name
  Source,    // the accepted replacement file
};

// The file dialogs of the main window; each keeps its own last path.
enum class Dialog { OpenImage, OpenFirmware, SaveVideo, SaveTga };

enum class MessageIcon { None, Error, Information };

// A replacement's result before it is written: what the window shows to
// have it confirmed.
struct ResultToConfirm {
  // Decoded from the very stream that would be written, at the TV's shape.
  PreviewPicture picture;
  // The photo the picture was converted from; empty for a ready-made stream.
  std::string photo_path;
  // ResultSummary's line: the bytes of the room it uses, and where it goes.
  std::string summary;
};

// What the commands show and ask: the front end (the desktop window, the
// terminal, a test's recorder) presents it. The log, progress and idle
// moments come through the Listener part, so the front end can be handed to the
// work below the commands as it is.
class FrontEnd : public Listener {
 public:
  virtual void SetPanelText(Panel panel, const std::string& text) = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;

  // Rows count the header row: 2 is the header and one picture row.
  virtual void SetGridRowCount(int rows) = 0;
  // Columns 0..4, rows from 1.
  virtual void SetGridCell(int column, int row, const std::string& text) = 0;
  // Shows picture row `row` (from 1) greyed: an old copy the player does not
  // show. Setting a cell of the row again shows it as any other.
  virtual void SetGridRowMuted(int /*row*/) {}
  // Makes picture row `row` (from 1) the selected one, as a click on it would.
  virtual void SelectGridRow(int row) = 0;

  // The file dialogs, which the Ask... steps put in front of the commands
  // that take a path. Filters use the "Description|patterns|Description|
  // patterns" form. Returns the chosen path, or nothing when the user
  // cancelled. Front ends that name their files otherwise (the command line)
  // show no dialog.
  virtual std::optional<std::string> ShowOpenDialog(Dialog /*dialog*/, const std::string& /*filter*/) {
    return std::nullopt;
  }
  virtual std::optional<std::string> ShowSaveDialog(Dialog /*dialog*/, const std::string& /*filter*/,
                                                    const std::string& /*default_name*/) {
    return std::nullopt;
  }

  // A modal question (FullText gives its text, TextOf its caption) with Yes
  // and No buttons, the default one by DefaultsToYes, and no icon; true for
  // Yes. `detail` is the question's second paragraph, empty for none.
  virtual bool Ask(Question question, const std::string& detail) = 0;
  bool Ask(Question question) { return Ask(question, ""); }
  // The question with a Cancel button beside Yes and No; Escape and the
  // box's close button are Cancel. Front ends that cannot back out (the
  // command line answers from its flags) answer as Ask does.
  virtual Answer AskOrCancel(Question question) { return Ask(question) ? Answer::Yes : Answer::No; }
  // A modal message box with an OK button.
  virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;

  // Shows the result of a replacement before anything is written, with
  // Write and Cancel (Escape and the close button are Cancel); true for
  // Write. Front ends that show no pictures write.
  virtual bool ConfirmResult(const ResultToConfirm& /*result*/) { return true; }
  // Opens a new preview window showing the picture, without modality: the
  // main window stays usable, earlier previews stay open, and a click on the
  // picture closes the preview. Front ends that show nothing ignore it.
  virtual void ShowPreview(const PreviewPicture& /*picture*/) {}
  // Hands the file to the program the desktop opens such files with, without
  // waiting for it to end; the desktop window says so in a box when the
  // desktop has no such program.
  virtual void OpenWithDesktop(const std::string& /*path*/) {}
};

}  // namespace mirvane
