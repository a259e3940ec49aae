#pragma once

#include <map>

#include "commands/GridText.h"
#include "commands/Session.h"
#include "commands/Window.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

namespace mirvane::qt {

class ClickablePanel;

// The check boxes and radio buttons of a replacement's options.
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

// The controls of the main window that the program acts on. Each widget's
// object name is the control's name (BitBtn1, StringGrid1, ...).
struct MainControls {
  QPushButton* open_firmware = nullptr;  // BitBtn1 "Open Firmware file"
  QLabel* firmware_panel = nullptr;      // Panel2
  QProgressBar* progress = nullptr;      // ProgressBar1
  QTableWidget* grid = nullptr;          // StringGrid1
  QPushButton* open_image = nullptr;     // BitBtn2 "Open Image file"
  QLabel* source_panel = nullptr;        // Panel1
  QPushButton* replace = nullptr;        // BitBtn3 "Replace Image"
  QCheckBox* use_spare = nullptr;        // CheckBox1 "Use Spare space"
  QGroupBox* color_group = nullptr;      // GroupBox1 "Color control"
  QGroupBox* orientation_group = nullptr;  // GroupBox2 "Orientation"
  std::map<Choice, QAbstractButton*> choices;
  QPlainTextEdit* log = nullptr;         // Memo1, the processing log
  ClickablePanel* about_panel = nullptr;  // Panel5
  QLabel* version_panel = nullptr;       // Panel3
  QMenu* popup = nullptr;                // PopupMenu1 of the grid
  QAction* view = nullptr;               // View1 "View"
  QAction* save_video = nullptr;         // Savevideo1 "Save MPEG video"
  QAction* save_picture = nullptr;       // Savepicture1 "Save TGA picture"
};

// The grid's columns: headers and widths in pixels.
inline constexpr const char* kGridHeaders[kGridColumns] = {"N", "Picture", "Address", "Length", "Spare"};
inline constexpr int kGridWidths[kGridColumns] = {15, 175, 65, 100, 100};

// Builds every control of the main window at its place inside `form`, whose
// client area becomes 499 x 499 pixels and fixed, in the initial states.
MainControls BuildMainControls(QWidget* form);

// The replacement options as the controls show them now.
ReplaceOptions ReadReplaceOptions(const MainControls& controls);

}  // namespace mirvane::qt
