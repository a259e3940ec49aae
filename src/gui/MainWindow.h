#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QSettings>
#include <QWidget>

#include "gui/MainControls.h"
#include "gui/Prompter.h"
#include "gui/QtFrontEnd.h"
#include "gui/ThumbnailLoader.h"
#include "commands/Session.h"

namespace mirvane::qt {

// The main window: its controls, and every event bound to its command.
//
// One command at a time: while a command runs (the analysis and the external
// programs let the window's events run, so it stays painted), the steps and
// the menu bar are shown disabled with a busy cursor, clicks and keys on the
// main window are dropped except on the log, and the Cancel button (or
// Escape) asks the command to stop: it ends at its next check with
// "Cancelled." in the log, its programs ended, its work files removed and
// the firmware as it was. Closing the window then asks whether to stop the
// command and close. The enabled states stay exactly as the commands set
// them.
//
// After an analysis the list's pictures are decoded in the background
// (ThumbnailLoader) and each row shows its thumbnail as it comes, a damaged
// picture a grey placeholder; the window stays usable meanwhile. While no
// command runs, Cancel and Escape stop that decoding; a new analysis or the
// close stops it too.
//
// A command that fails on a file shows the error, with the file, the offset
// and the reason, in an error box; the command ends where it stood. A
// cancelled or failed command leaves the progress bar empty.
//
// The title names the open firmware before the window's caption; the status
// bar says what the running command does, and then its result in one line.
// Focus returns to where it was when a command (and its dialogs) ends and
// when a preview closes.
//
// Closing the window during a command asks without waiting: the command
// goes on while the question is open, and Yes stops it as Cancel does and
// closes the window once it has stopped.
//
// The menu bar, its shortcuts, the recent firmware and files dropped on the
// window start the same commands as the buttons, through the same guard. A
// dropped file the window cannot take is refused with a log line saying why.
// The line between the list and the log can be dragged; the settings keep it.
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // `prompter` answers the dialogs and questions; without one, the real
  // modal dialogs do. `settings` keeps the recent firmware and the dialogs'
  // folders across runs; without one, the user's settings of the program do.
  explicit MainWindow(Session& session, std::unique_ptr<Prompter> prompter = nullptr,
                      std::unique_ptr<QSettings> settings = nullptr);
  ~MainWindow() override;

  const MainControls& controls() const { return controls_; }
  QtFrontEnd& ops() { return *ops_; }
  const Session& session() const { return session_; }
  // Selects the grid row of picture `index` (from 0), as a click on it would.
  void SelectRow(int index);
  bool busy() const { return busy_; }
  // Whether the thumbnails of the list are still being decoded.
  bool DecodingThumbnails() const { return thumbnails_ && thumbnails_->Running(); }

  // Ends the program once no command runs: at once when idle, else the
  // running command is cancelled (an open question or dialog is closed
  // unanswered) and the program ends when it has stopped.
  void QuitWhenIdle();
  // Cancel, Escape: asks the running command to stop.
  void CancelCommand();

  // The user's commands, each bound to its control.
  void OpenFirmware();        // "Open Firmware file"
  void ChooseReplacement();   // "Open Image file"
  void ReplacePicture();      // "Replace Image"
  void RestoreOriginalFirmware();  // File > Restore Original Firmware…
  void ViewPicture();         // grid double-click, popup "View"
  void SavePictureStream();   // popup "Save MPEG video"
  void SavePictureAsTga();    // popup "Save TGA picture"
  void PreparePopup();        // before the popup opens
  void ShowAbout();           // a click on the About panel, Help > About Mirvane
  void ShowHelp();            // F1, Help > Mirvane Help: the manual in the desktop's viewer
  void SelectPicture(int row);  // row of the table widget, from 0
  void OpenInVideoPlayer();   // popup "Open in video player"

  // "Open Firmware file" and "Open Image file" on `path`, without their
  // dialogs (a firmware named on the command line, a recent one, a dropped
  // file).
  void OpenFirmwareFile(const QString& path);
  void ChooseReplacementFile(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Runs a command; it returns its result for the status bar, or nothing to
  // show the last line it logged (the status stays when it logged none).
  // The one way a command starts: refused while another runs (a click, a
  // key, a drop or a timer let in while the running command lets events
  // run), with nothing of it done.
  using Command = std::function<QString(Session&, FrontEnd&)>;
  // True when it ran the command.
  bool Run(const QString& doing, const Command& command);
  // A command's step that yields the path it worked on: the dialog's answer
  // (nothing when cancelled or refused) or the path given.
  using PathStep = std::function<std::optional<std::string>(Session&, FrontEnd&)>;
  void OpenFirmwareBy(const PathStep& open);
  void ChooseReplacementBy(const PathStep& choose);
  void ShowBusy(bool busy);
  void ShowStatus(const QString& text);
  void ShowTitle();
  // "picture N" for the selected picture.
  QString SelectedName() const;
  void AskToStopAndClose();
  void ShowPopup(const QPoint& at);
  // The recent firmware as the settings keep it, into the File menu.
  void FillRecentMenu();
  // After a command that may have changed the list (an analysis, a
  // replacement, a restore): its thumbnails decoded anew in the background,
  // unless the list shows the same pictures of the same file as before and
  // their decoding ran through.
  void StartThumbnails();
  void ShowThumbnail(int generation, int number, const QImage& picture, bool decoded);
  void ThumbnailsDone(int generation, bool cancelled, bool complete);
  // The Cancel button stands for the thumbnails' decoding while no command runs.
  void ShowThumbnailCancel();

  Session& session_;
  std::unique_ptr<Prompter> prompter_;
  std::unique_ptr<QSettings> settings_;
  MainControls controls_;
  std::unique_ptr<QtFrontEnd> ops_;
  // Set by Run alone, and Run alone refuses a second command. Its other
  // readers only decide what input, Cancel, a close, a drop or the
  // selection mean while a command runs.
  bool busy_ = false;
  bool quit_when_idle_ = false;
  bool close_when_idle_ = false;
  bool stop_question_open_ = false;
  QString status_before_;  // the last result, shown again when a command has none
  QPointer<QWidget> focus_before_;  // where the focus was when the command started
  std::unique_ptr<ThumbnailLoader> thumbnails_;
  std::string thumbnails_of_;    // the list the thumbnails were last started for
  bool thumbnails_done_ = false;  // and their decoding ran through
};

}  // namespace mirvane::qt
