#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirvane {

// Controls whose enabled state the commands change.
enum class Control {
  PictureGrid,       // StringGrid1
  OpenImageButton,   // BitBtn2 "Open Image file"
  ReplaceButton,     // BitBtn3 "Replace Image" (only through ChangeStat)
  UseSpareCheckBox,  // CheckBox1 "Use Spare space" (only through ChangeStat)
  ColorGroup,        // GroupBox1 "Color control"
  OrientationGroup,  // GroupBox2 "Orientation"
};

// Text panels of the main window.
enum class Panel {
  Firmware,  // Panel2: the firmware's file name
  Source,    // Panel1: the accepted replacement file
};

// Check boxes and radio buttons that the commands read.
enum class Choice {
  UseSpareSpace,  // CheckBox1
  Color24Bit,     // RadioButton1
  Color256,       // RadioButton2
  Color16,        // RadioButton3
  Greyscale,      // CheckBox2
  Rotate90,       // RadioButton4
  Rotate180,      // RadioButton5
  Rotate270,      // RadioButton6
  NoRotate,       // RadioButton7
  HMirror,        // CheckBox3
  VMirror,        // CheckBox4
};

// The file dialogs of the main window; each keeps its own last path.
enum class Dialog {
  OpenImage,     // OpenDialog1
  OpenFirmware,  // OpenDialog2
  SaveVideo,     // SaveDialog1
  SaveTga,       // SaveDialog3
};

enum class MessageIcon { None, Error, Information };

// A decoded picture for a preview window.
struct PreviewPicture {
  std::string caption;  // "BackGround #n  WxH"
  int width = 0;
  int height = 0;
  // The window's outer size: the picture plus its 24-pixel title bar.
  int outer_width = 0;
  int outer_height = 0;
  // height rows of width pixels, top row first, 3 bytes per pixel in the
  // order blue, green, red, rows following each other without padding.
  std::vector<uint8_t> bgr;
};

// Everything the commands may do to the window. The firmware, replacement,
// conversion and export logic reaches the window only through this interface,
// so it builds and runs without any toolkit (the desktop program and the
// command line each implement it).
class WindowOps {
 public:
  virtual ~WindowOps() = default;

  virtual void AppendLog(const std::string& line) = 0;
  virtual void SetPanelText(Panel panel, const std::string& text) = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;

  // Rows count the header row: 2 is the header and one picture row.
  virtual void SetGridRowCount(int rows) = 0;
  // Columns 0..4, rows from 1.
  virtual void SetGridCell(int column, int row, const std::string& text) = 0;

  virtual bool IsChecked(Choice choice) = 0;
  virtual void SetProgress(int percent) = 0;
  virtual void ProcessEvents() = 0;
  virtual void RepaintNow() = 0;

  // Filters use the "Description|patterns|Description|patterns" form.
  // Returns the chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> ShowOpenDialog(Dialog dialog, const std::string& filter) = 0;
  virtual std::optional<std::string> ShowSaveDialog(Dialog dialog, const std::string& filter,
                                                    const std::string& default_name) = 0;

  // A modal question with Yes and No buttons and no icon; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // A modal message box with an OK button.
  virtual void ShowMessage(const std::string& text, const std::string& caption,
                           MessageIcon icon) = 0;

  // Opens a new preview window showing the picture, without modality: the
  // main window stays usable, earlier previews stay open, and a click on the
  // picture closes the preview. (The defaults of these two do nothing, for
  // windows that show nothing, like those of the benchmarks.)
  virtual void ShowPreview(const PreviewPicture& /*picture*/) {}
  // Hands the file to the program the desktop opens such files with (the
  // desktop window runs xdg-open) and does not wait for it; nothing is
  // reported when there is none.
  virtual void OpenWithDesktop(const std::string& /*path*/) {}
};

// The only place that changes "Replace Image" and "Use Spare space".
inline void ChangeStat(WindowOps& window, bool enable) {
  window.SetEnabled(Control::ReplaceButton, enable);
  window.SetEnabled(Control::UseSpareCheckBox, enable);
}

}  // namespace mirvane
