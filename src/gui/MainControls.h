#pragma once

#include <map>

#include "commands/GridText.h"
#include "commands/Session.h"
#include "commands/FrontEnd.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QWidget;

namespace mirvane::qt {

class ClickablePanel;
class ElidedPanel;
class LogView;

// The check boxes and radio buttons of a replacement's options.
enum class Choice {
  UseSpareSpace,  // UseSpareCheckBox
  Color24Bit,     // Color24BitButton
  Color256,       // Color256Button
  Color16,        // Color16Button
  Greyscale,      // GreyscaleCheckBox
  Rotate90,       // Rotate90Button
  Rotate180,      // Rotate180Button
  Rotate270,      // Rotate270Button
  NoRotate,       // NoRotateButton
  HMirror,        // HMirrorCheckBox
  VMirror,        // VMirrorCheckBox
  ShapeStretch,   // ShapeStretchButton
  ShapeFit,       // ShapeFitButton
  ShapeFill,      // ShapeFillButton
};

// The controls of the main window that the program acts on. Each widget's
// object name is the control's name (OpenFirmwareButton, PictureGrid, ...).
//
// A command offered both by a button and in the menu bar has one action:
// the button follows the action's enabled state, so that the commands set one
// state and both places show it. The popup's actions are the Picture menu's.
struct MainControls {
  QPushButton* open_firmware = nullptr;  // OpenFirmwareButton "Open Firmware file"
  ElidedPanel* firmware_panel = nullptr;  // FirmwarePanel
  QProgressBar* progress = nullptr;      // ProgressBar
  QTableWidget* grid = nullptr;          // PictureGrid
  QPushButton* open_image = nullptr;     // OpenImageButton "Open Image file"
  ElidedPanel* source_panel = nullptr;   // SourcePanel
  QPushButton* replace = nullptr;        // ReplaceButton "Replace Image"
  QCheckBox* use_spare = nullptr;        // UseSpareCheckBox "Use Spare space"
  QGroupBox* color_group = nullptr;      // ColorGroup "Color control"
  QGroupBox* orientation_group = nullptr;  // OrientationGroup "Orientation"
  QGroupBox* shape_group = nullptr;        // ShapeGroup "Shape on the TV"; enabled with the orientation
  std::map<Choice, QAbstractButton*> choices;
  LogView* log = nullptr;                // LogView, the processing log
  // WorkArea: the four steps' controls. Disabled as a whole while a command
  // runs, so that they look it; each keeps its own enabled state inside.
  QWidget* work_area = nullptr;
  QPushButton* cancel = nullptr;         // CancelButton "Cancel", shown only while a command runs
  // Splitter: the work area above, the log below; its handle moves the line
  // between the list and the log.
  QSplitter* splitter = nullptr;
  // StatusBar: the About panel, what the window does or the last result
  // (StatusText), the version.
  QStatusBar* status_bar = nullptr;
  ClickablePanel* about_panel = nullptr;  // AboutPanel
  ElidedPanel* status_text = nullptr;    // StatusText
  QLabel* version_panel = nullptr;       // VersionPanel "v " and the version
  QMenu* popup = nullptr;                // PictureMenu of the grid
  QAction* view = nullptr;               // ViewAction "View"
  QAction* save_video = nullptr;         // SaveVideoAction "Save MPEG video"
  QAction* save_picture = nullptr;       // SaveTgaAction "Save TGA picture"
  QAction* open_player = nullptr;        // OpenInPlayerAction "Open in video player"

  // MenuBar: File, Picture, Help. The Picture menu's items trigger the
  // popup's and follow their enabled state; they carry the keys, mnemonics
  // and the "…" of the items that open a dialog.
  QMenuBar* menu_bar = nullptr;
  QAction* open_firmware_action = nullptr;  // OpenFirmwareAction, with OpenFirmwareButton
  QAction* open_image_action = nullptr;     // OpenImageAction, with OpenImageButton
  QAction* replace_action = nullptr;        // ReplaceAction, with ReplaceButton
  // ShowResultAction "Show the result before writing": checkable, on at the
  // start; the window keeps the choice in its settings.
  QAction* show_result_action = nullptr;
  QMenu* recent_menu = nullptr;             // RecentMenu "Recent firmware"
  QAction* restore_action = nullptr;        // RestoreAction "Restore Original Firmware…"
  QAction* quit_action = nullptr;           // QuitAction
  QAction* view_item = nullptr;             // ViewItem, as ViewAction
  QAction* save_video_item = nullptr;       // SaveVideoItem, as SaveVideoAction
  QAction* save_picture_item = nullptr;     // SaveTgaItem, as SaveTgaAction
  QAction* open_player_item = nullptr;      // OpenInPlayerItem, as OpenInPlayerAction
  QAction* help_action = nullptr;           // HelpAction (F1): the manual
  QAction* about_action = nullptr;          // AboutAction, as a click on AboutPanel
};

// The grid's columns: headers and least widths in pixels (a column is wider
// when the desktop's font needs it for the texts the grid shows).
inline constexpr const char* kGridHeaders[kGridColumns] = {"N", "Picture", "Address", "Length", "Spare"};
inline constexpr int kGridWidths[kGridColumns] = {15, 175, 65, 100, 100};

// Builds every control of the main window in `form`'s layout, in the order
// of the four steps, with the menu bar and the status bar, in the initial
// states, at the desktop's font. Tab visits the controls in the steps' order
// and enters and leaves the grid (arrow keys move inside it). The grid and
// the log take the room the window gains; the window starts at a size that
// shows every column and kGridStartRows pictures, and cannot be made smaller
// than the controls need.
inline constexpr int kGridStartRows = 6;
MainControls BuildMainControls(QWidget* form);

// The replacement options as the controls show them now.
ReplaceOptions ReadReplaceOptions(const MainControls& controls);

}  // namespace mirvane::qt
