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
};

// The controls of the main window that the program acts on. Each widget's
// object name is the control's name (OpenFirmwareButton, PictureGrid, ...).
struct MainControls {
  QPushButton* open_firmware = nullptr;  // OpenFirmwareButton "Open Firmware file"
  QLabel* firmware_panel = nullptr;      // FirmwarePanel
  QProgressBar* progress = nullptr;      // ProgressBar
  QTableWidget* grid = nullptr;          // PictureGrid
  QPushButton* open_image = nullptr;     // OpenImageButton "Open Image file"
  QLabel* source_panel = nullptr;        // SourcePanel
  QPushButton* replace = nullptr;        // ReplaceButton "Replace Image"
  QCheckBox* use_spare = nullptr;        // UseSpareCheckBox "Use Spare space"
  QGroupBox* color_group = nullptr;      // ColorGroup "Color control"
  QGroupBox* orientation_group = nullptr;  // OrientationGroup "Orientation"
  std::map<Choice, QAbstractButton*> choices;
  QPlainTextEdit* log = nullptr;         // LogView, the processing log
  ClickablePanel* about_panel = nullptr;  // AboutPanel
  QLabel* version_panel = nullptr;       // VersionPanel
  QMenu* popup = nullptr;                // PictureMenu of the grid
  QAction* view = nullptr;               // ViewAction "View"
  QAction* save_video = nullptr;         // SaveVideoAction "Save MPEG video"
  QAction* save_picture = nullptr;       // SaveTgaAction "Save TGA picture"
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
