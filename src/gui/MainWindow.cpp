#include "gui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "platform/IoError.h"
#include "commands/ChooseReplacement.h"
#include "commands/CloseWorkFiles.h"
#include "commands/OpenFirmware.h"
#include "commands/ReplacePicture.h"
#include "commands/SavePictureAsTga.h"
#include "commands/SavePictureStream.h"
#include "commands/ViewPicture.h"
#include "gui/AboutText.h"
#include "gui/ClickablePanel.h"
#include "gui/ModalPrompter.h"
#include "gui/PreviewWindow.h"

namespace mirvane::qt {
namespace {

constexpr const char* kTitle = "Zoran Mirvane";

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

MainWindow::MainWindow(Session& session, std::unique_ptr<Prompter> prompter)
    : session_(session), prompter_(std::move(prompter)) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QString::fromLatin1(kTitle));
  if (!prompter_) prompter_ = std::make_unique<ModalPrompter>(this);
  controls_ = BuildMainControls(this);
  ops_ = std::make_unique<QtWindow>(this, controls_, *prompter_);
  controls_.grid->setCurrentCell(0, 0);

  connect(controls_.open_firmware, &QPushButton::clicked, this, &MainWindow::OpenFirmware);
  connect(controls_.open_image, &QPushButton::clicked, this, &MainWindow::ChooseReplacement);
  connect(controls_.replace, &QPushButton::clicked, this, &MainWindow::ReplacePicture);
  connect(controls_.about_panel, &ClickablePanel::clicked, this, &MainWindow::ShowAbout);
  connect(controls_.grid, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { SelectPicture(row); });
  connect(controls_.grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { ViewPicture(); });
  connect(controls_.grid, &QWidget::customContextMenuRequested, this, &MainWindow::ShowPopup);
  connect(controls_.view, &QAction::triggered, this, &MainWindow::ViewPicture);
  connect(controls_.save_video, &QAction::triggered, this, &MainWindow::SavePictureStream);
  connect(controls_.save_picture, &QAction::triggered, this, &MainWindow::SavePictureAsTga);
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::Run(const Command& command) {
  if (busy_) return;
  busy_ = true;
  try {
    command(session_, *ops_);
  } catch (const std::exception& e) {
    // IoError names the file, the offset and the reason; any other failure
    // ends the command the same way instead of ending the program.
    prompter_->ShowMessage(QString::fromLocal8Bit(e.what()), QString::fromLatin1(kTitle), MessageIcon::Error);
  }
  busy_ = false;
  if (quit_when_idle_) QCoreApplication::quit();
}

void MainWindow::QuitWhenIdle() {
  quit_when_idle_ = true;
  if (!busy_) QCoreApplication::quit();
}

void MainWindow::OpenFirmware() { Run(mirvane::OpenFirmware); }

void MainWindow::ChooseReplacement() { Run(mirvane::ChooseReplacement); }

void MainWindow::ReplacePicture() {
  Run([this](Session& session, Window& window) {
    session.options = ReadReplaceOptions(controls_);
    mirvane::ReplacePicture(session, window);
  });
}

void MainWindow::ViewPicture() { Run(mirvane::ViewPicture); }

void MainWindow::SavePictureStream() {
  Run([](Session& session, Window& window) { mirvane::SavePictureStream(session, window); });
}

void MainWindow::SavePictureAsTga() {
  Run([](Session& session, Window& window) { mirvane::SavePictureAsTga(session, window); });
}

void MainWindow::PreparePopup() {
  // Both kinds have a decoder: "Save TGA picture" is offered for every picture.
  controls_.save_picture->setEnabled(true);
}

void MainWindow::ShowAbout() {
  if (busy_) return;
  prompter_->ShowMessage(AboutText(), QString::fromLatin1(kAboutCaption), MessageIcon::Information);
}

void MainWindow::SelectPicture(int row) {
  if (row < 0) return;
  session_.selected = row;
  controls_.grid->viewport()->update();
}

void MainWindow::SelectRow(int index) { controls_.grid->setCurrentCell(index, 0); }

void MainWindow::ShowPopup(const QPoint& at) {
  if (busy_ || !controls_.grid->isEnabled()) return;
  PreparePopup();
  controls_.popup->popup(controls_.grid->viewport()->mapToGlobal(at));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  CloseWorkFiles(session_);
  for (PreviewWindow* preview : findChildren<PreviewWindow*>()) preview->close();
  event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!busy_ || !IsUserInput(event->type()) || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != this) return false;
  const bool on_log = widget == controls_.log || controls_.log->isAncestorOf(widget);
  return !on_log;
}

}  // namespace mirvane::qt
