#include "gui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "platform/Cancellation.h"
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
#include "gui/FileDrop.h"
#include "gui/LogView.h"
#include "gui/ModalPrompter.h"
#include "gui/PreviewWindow.h"
#include "gui/RecentFirmware.h"

namespace mirvane::qt {
namespace {

constexpr const char* kTitle = "Zoran Mirvane";
constexpr const char* kStopQuestion =
    "A command is still running. Stop it and close the window? The firmware file stays as it was.";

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

// The name a recent firmware has in the menu: its number as the mnemonic, and
// its path, shortened in the middle when long.
QString RecentEntry(int number, const QString& path, const QFontMetrics& metrics) {
  const QString shown = metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, 60 * metrics.averageCharWidth());
  return QStringLiteral("&%1 %2").arg(number).arg(QString(shown).replace(QLatin1Char('&'), QLatin1String("&&")));
}

// Answers a dialog for one command only: an answer the command did not take
// (it ended before its dialog) must not answer a later one.
class Preanswered {
 public:
  Preanswered(QtWindow& ops, Dialog dialog, const QString& path) : ops_(ops), dialog_(dialog) {
    ops_.Preanswer(dialog, path);
  }
  ~Preanswered() { ops_.ForgetPreanswer(dialog_); }
  Preanswered(const Preanswered&) = delete;
  Preanswered& operator=(const Preanswered&) = delete;

 private:
  QtWindow& ops_;
  Dialog dialog_;
};

}  // namespace

MainWindow::MainWindow(Session& session, std::unique_ptr<Prompter> prompter, std::unique_ptr<QSettings> settings)
    : session_(session), prompter_(std::move(prompter)), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setAcceptDrops(true);
  if (!prompter_) prompter_ = std::make_unique<ModalPrompter>(this);
  if (!settings_)
    settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("mirvane"),
                                            QStringLiteral("mirvane"));
  controls_ = BuildMainControls(this);
  ops_ = std::make_unique<QtWindow>(this, controls_, *prompter_, settings_.get());
  controls_.grid->setCurrentCell(0, 0);
  FillRecentMenu();

  // The buttons trigger these actions.
  connect(controls_.open_firmware_action, &QAction::triggered, this, &MainWindow::OpenFirmware);
  connect(controls_.open_image_action, &QAction::triggered, this, &MainWindow::ChooseReplacement);
  connect(controls_.replace_action, &QAction::triggered, this, &MainWindow::ReplacePicture);
  connect(controls_.quit_action, &QAction::triggered, this, &QWidget::close);
  connect(controls_.about_action, &QAction::triggered, this, &MainWindow::ShowAbout);
  connect(controls_.recent_menu, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  connect(controls_.about_panel, &ClickablePanel::clicked, this, &MainWindow::ShowAbout);
  connect(controls_.grid, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { SelectPicture(row); });
  connect(controls_.grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { ViewPicture(); });
  connect(controls_.grid, &QWidget::customContextMenuRequested, this, &MainWindow::ShowPopup);
  connect(controls_.view, &QAction::triggered, this, &MainWindow::ViewPicture);
  connect(controls_.save_video, &QAction::triggered, this, &MainWindow::SavePictureStream);
  connect(controls_.save_picture, &QAction::triggered, this, &MainWindow::SavePictureAsTga);
  connect(controls_.open_player, &QAction::triggered, this, &MainWindow::OpenInVideoPlayer);
  connect(controls_.cancel, &QPushButton::clicked, this, &MainWindow::CancelCommand);
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::Run(const Command& command) {
  if (busy_) return;
  ShowBusy(true);
  try {
    command(session_, *ops_);
  } catch (const Cancelled& e) {
    // The command stopped where nothing was half-done; what it made in the
    // work directory goes with it.
    ops_->Log(e.what());
    RemoveCommandWorkFiles(session_);
  } catch (const std::exception& e) {
    // IoError names the file, the offset and the reason; any other failure
    // ends the command the same way instead of ending the program.
    ops_->FlushLog();
    prompter_->ShowMessage(QString::fromLocal8Bit(e.what()), QString::fromLatin1(kTitle), MessageIcon::Error);
  }
  ShowBusy(false);
  if (quit_when_idle_) QCoreApplication::quit();
  else if (close_when_idle_) close();
}

void MainWindow::ShowBusy(bool busy) {
  busy_ = busy;
  if (busy) ops_->ClearCancel();
  ops_->FlushLog();
  controls_.work_area->setEnabled(!busy);
  controls_.menu_bar->setEnabled(!busy);
  controls_.cancel->setEnabled(busy);
  controls_.cancel->setVisible(busy);
  if (busy) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void MainWindow::CancelCommand() {
  if (!busy_) return;
  ops_->RequestCancel();
  controls_.cancel->setEnabled(false);  // asked once; the command ends at its next check
}

void MainWindow::QuitWhenIdle() {
  quit_when_idle_ = true;
  if (!busy_) {
    QCoreApplication::quit();
    return;
  }
  CancelCommand();
  // A question or dialog of the command would wait for an answer: it is
  // closed unanswered, which declines.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->close()) break;
  }
}

// A firmware whose analysis ran through joins the recent ones.
void MainWindow::OpenFirmware() {
  Run([this](Session& session, Window& window) {
    const int confirmed = ops_->Confirmations();
    mirvane::OpenFirmware(session, window);
    if (ops_->Confirmations() == confirmed) return;  // cancelled
    RememberFirmware(*settings_, ops_->LastPath(Dialog::OpenFirmware));
    FillRecentMenu();
  });
}

void MainWindow::ChooseReplacement() { Run(mirvane::ChooseReplacement); }

void MainWindow::OpenFirmwareFile(const QString& path) {
  if (busy_) return;  // the answer is for a command that starts now
  Preanswered answer(*ops_, Dialog::OpenFirmware, path);
  OpenFirmware();
}

void MainWindow::ChooseReplacementFile(const QString& path) {
  if (busy_) return;
  Preanswered answer(*ops_, Dialog::OpenImage, path);
  ChooseReplacement();
}

void MainWindow::OpenInVideoPlayer() { Run(mirvane::OpenInVideoPlayer); }

void MainWindow::FillRecentMenu() {
  QMenu* menu = controls_.recent_menu;
  menu->clear();
  const QStringList paths = RecentFirmware(*settings_);
  for (qsizetype k = 0; k < paths.size(); ++k) {
    const QString path = paths[k];
    QAction* entry = menu->addAction(RecentEntry(static_cast<int>(k + 1), path, menu->fontMetrics()));
    entry->setToolTip(path);
    entry->setData(path);
    connect(entry, &QAction::triggered, this, [this, path] { OpenFirmwareFile(path); });
  }
  menu->setEnabled(!paths.isEmpty());
}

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
    if (!close_when_idle_ && prompter_->AskYesNo(QString::fromLatin1(kStopQuestion), QString::fromLatin1(kTitle), false)) {
      close_when_idle_ = true;
      CancelCommand();
    }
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
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    CancelCommand();
    return true;
  }
  const bool on_log = widget == controls_.log || controls_.log->isAncestorOf(widget);
  return !on_log && widget != controls_.cancel;
}

// A drop is decided as it enters, by the file's name; the command starts
// from the event loop once the drop is over, so the dragging program is not
// kept waiting for an analysis.
namespace {

FileDrop DropOf(const QMimeData* data, const Session& session, const MainControls& controls) {
  if (!data) return {};
  std::string replacement_filter;
  if (controls.open_image_action->isEnabled() &&
      static_cast<size_t>(session.selected) < session.firmware.Pictures.size())
    replacement_filter = session.Selected().Kind == StreamKind::Mpeg2 ? kMpeg2ImageFilter : kMpeg4ImageFilter;
  return ClassifyDrop(*data, replacement_filter);
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!busy_ && DropOf(event->mimeData(), session_, controls_).use != DropUse::None) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!busy_ && DropOf(event->mimeData(), session_, controls_).use != DropUse::None) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const FileDrop drop = DropOf(event->mimeData(), session_, controls_);
  if (busy_ || drop.use == DropUse::None) return;
  event->acceptProposedAction();
  QTimer::singleShot(0, this, [this, drop] {
    if (drop.use == DropUse::OpenFirmware)
      OpenFirmwareFile(drop.path);
    else
      ChooseReplacementFile(drop.path);
  });
}

}  // namespace mirvane::qt
