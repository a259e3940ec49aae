/*
 * Connects the main window's widgets to the toolkit-independent commands. Button, menu and
 * double-click signals reach a slot that passes a command to Run, which gives it the shared
 * firmware state and the window interface and turns exceptions into a message box. One busy flag
 * ties the rest together: while it is set, further commands, the popup menu and closing are
 * refused, and an event filter swallows input to this window.
 */
#include "app/qt/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/IoError.h"
#include "app/OpenFirmwareCommand.h"
#include "convert/OpenImageCommand.h"
#include "export/SaveTgaCommand.h"
#include "export/SaveVideoCommand.h"
#include "export/ViewCommand.h"
#include "replace/ReplaceCommand.h"
#include "app/qt/AboutText.h"
#include "app/qt/ClickablePanel.h"
#include "app/qt/FormClose.h"
#include "app/qt/ModalPrompter.h"
#include "app/qt/PreviewWindow.h"

namespace mirvane::qt {
namespace {

constexpr const char* kTitle = "Zoran Mirvane";

// Painting, timers and close requests are not listed, so the window can still redraw during a
// command.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
      return true;
    default:
      return false;
  }
}

}  // namespace

MainWindow::MainWindow(FirmwareState& state, std::unique_ptr<Prompter> prompter)
    : state_(state), prompter_(std::move(prompter)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kTitle));
  // The prompter must exist before QtWindow is built, which is given a reference to it.
  if (!prompter_) prompter_ = std::make_unique<ModalPrompter>(this);
  controls_ = BuildMainControls(this);
  ops_ = std::make_unique<QtWindow>(this, controls_, *prompter_);
  // Done before the signals are connected, so this first selection does not reach
  // StringGrid1SelectCell.
  controls_.grid->setCurrentCell(0, 0);

  connect(controls_.open_firmware, &QPushButton::clicked, this, &MainWindow::Button2Click);
  connect(controls_.open_image, &QPushButton::clicked, this, &MainWindow::Button1Click);
  connect(controls_.replace, &QPushButton::clicked, this, &MainWindow::Button3Click);
  connect(controls_.about_panel, &ClickablePanel::clicked, this, &MainWindow::Panel5Click);
  connect(controls_.grid, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { StringGrid1SelectCell(row); });
  connect(controls_.grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { View1Click(); });
  connect(controls_.grid, &QWidget::customContextMenuRequested, this, &MainWindow::ShowPopup);
  connect(controls_.view, &QAction::triggered, this, &MainWindow::View1Click);
  connect(controls_.save_video, &QAction::triggered, this, &MainWindow::Savevideo1Click);
  connect(controls_.save_picture, &QAction::triggered, this, &MainWindow::Savepicture1Click);
  // Installed on the application because input goes to the child widgets, where a filter on the
  // window itself would not see it.
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::Run(const Command& command) {
  // Commands can let pending events run, so a slot may be entered again during one; that second
  // request is dropped, not queued.
  if (busy_) return;
  busy_ = true;
  try {
    command(state_, *ops_);
  } catch (const std::exception& e) {
    // IoError names the file, the offset and the reason; any other failure
    // ends the command the same way instead of ending the program.
    prompter_->ShowMessage(QString::fromLocal8Bit(e.what()), QString::fromLatin1(kTitle), MessageIcon::Error);
  }
  busy_ = false;
  // Carries out a quit that QuitWhenIdle put off while the command was running.
  if (quit_when_idle_) QCoreApplication::quit();
}

void MainWindow::QuitWhenIdle() {
  quit_when_idle_ = true;
  if (!busy_) QCoreApplication::quit();
}

void MainWindow::Button2Click() { Run(mirvane::Button2Click); }

void MainWindow::Button1Click() { Run(mirvane::Button1Click); }

void MainWindow::Button3Click() {
  Run([](FirmwareState& state, WindowOps& window) { mirvane::Button3Click(state, window); });
}

void MainWindow::View1Click() { Run(mirvane::View1Click); }

void MainWindow::Savevideo1Click() {
  Run([](FirmwareState& state, WindowOps& window) { mirvane::Savevideo1Click(state, window); });
}

void MainWindow::Savepicture1Click() {
  Run([](FirmwareState& state, WindowOps& window) { mirvane::Savepicture1Click(state, window); });
}

void MainWindow::PopupMenu1Popup() {
  // Both kinds have a decoder: "Save TGA picture" is offered for every picture.
  controls_.save_picture->setEnabled(true);
}

void MainWindow::Panel5Click() {
  // This slot bypasses Run, so it has to test the flag itself.
  if (busy_) return;
  prompter_->ShowMessage(AboutText(), QString::fromLatin1(kAboutCaption), MessageIcon::Information);
}

void MainWindow::StringGrid1SelectCell(int row) {
  // The table reports row -1 when it has no current cell; the last selected picture is then kept.
  if (row < 0) return;
  state_.SelectedPicture = row;
  controls_.grid->viewport()->update();
}

// Moving to another row emits currentCellChanged, which updates SelectedPicture; the state is not
// set here.
void MainWindow::SelectRow(int index) { controls_.grid->setCurrentCell(index, 0); }

void MainWindow::ShowPopup(const QPoint& at) {
  if (busy_ || !controls_.grid->isEnabled()) return;
  PopupMenu1Popup();
  // The table gives the position in viewport coordinates, while the menu needs screen coordinates.
  controls_.popup->popup(controls_.grid->viewport()->mapToGlobal(at));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing now would remove work files while a command is still running.
  if (busy_) {
    event->ignore();
    return;
  }
  FormClose(state_);
  for (PreviewWindow* preview : findChildren<PreviewWindow*>()) preview->close();
  event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the event through, true swallows it. The widget test must come before the
  // cast below.
  if (!busy_ || !IsUserInput(event->type()) || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // Dialogs are windows of their own, so a question asked by the running command can still be
  // answered.
  if (widget->window() != this) return false;
  // The log and its child widgets keep their input, so it can be scrolled during a long command.
  const bool on_log = widget == controls_.log || controls_.log->isAncestorOf(widget);
  return !on_log;
}

}  // namespace mirvane::qt
