#include "gui/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include <utility>

#include "platform/Cancellation.h"
#include "platform/IoError.h"
#include "commands/ChooseReplacement.h"
#include "commands/CloseWorkFiles.h"
#include "commands/OpenFirmware.h"
#include "commands/PictureThumbnails.h"
#include "commands/ReplacePicture.h"
#include "commands/RestoreFirmware.h"
#include "commands/SavePictureAsTga.h"
#include "commands/SavePictureStream.h"
#include "commands/SourceFit.h"
#include "commands/ViewPicture.h"
#include "gui/AboutText.h"
#include "gui/AppIcon.h"
#include "gui/ClickablePanel.h"
#include "gui/ElidedPanel.h"
#include "gui/FileFilter.h"
#include "gui/FileDrop.h"
#include "gui/LogView.h"
#include "gui/ModalPrompter.h"
#include "gui/PreviewWindow.h"
#include "gui/RecentFirmware.h"
#include "gui/ThumbnailCell.h"

namespace mirvane::qt {
namespace {

constexpr const char* kTitle = "Zoran Mirvane";
constexpr const char* kStopQuestion =
    "A command is still running. Stop it and close the window? The firmware file stays as it was.";
const QString kSplitterKey = QStringLiteral("Window/Splitter");
const QString kShapeKey = QStringLiteral("Replace/Shape");
const QString kShowResultKey = QStringLiteral("Replace/ShowResult");
const QString kPlaceholderTip = QStringLiteral("This picture could not be decoded.");

// The shape choices as remembered between runs.
constexpr std::pair<Choice, const char*> kShapeNames[] = {
    {Choice::ShapeStretch, "stretch"}, {Choice::ShapeFit, "fit"}, {Choice::ShapeFill, "fill"}};

// Shortcut and ShortcutOverride are listed beside the keys, because a menu shortcut reaches a
// widget as its own event. Wheel and mouse-move events are not listed and pass through.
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
  // The width is measured before the ampersands are doubled, so the doubling does not shorten the
  // path further. A doubled ampersand shows as one instead of marking a mnemonic: entry 3 for
  // /a&b/x.bin becomes "&3 /a&&b/x.bin".
  const QString shown = metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, 60 * metrics.averageCharWidth());
  return QStringLiteral("&%1 %2").arg(number).arg(QString(shown).replace(QLatin1Char('&'), QLatin1String("&&")));
}

// A path as the commands take it, shown.
QString Shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

MainWindow::MainWindow(Session& session, std::unique_ptr<Prompter> prompter, std::unique_ptr<QSettings> settings)
    : session_(session), prompter_(std::move(prompter)), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setWindowIcon(AppIcon());
  setAcceptDrops(true);
  if (!prompter_) prompter_ = std::make_unique<ModalPrompter>(this);
  if (!settings_)
    settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("mirvane"),
                                            QStringLiteral("mirvane"));
  controls_ = BuildMainControls(this);
  ops_ = std::make_unique<QtFrontEnd>(this, controls_, *prompter_, settings_.get());
  controls_.grid->setCurrentCell(0, 0);
  FillRecentMenu();
  if (const QByteArray split = settings_->value(kSplitterKey).toByteArray(); !split.isEmpty())
    controls_.splitter->restoreState(split);
  connect(controls_.splitter, &QSplitter::splitterMoved, this, [this] {
    settings_->setValue(kSplitterKey, controls_.splitter->saveState());
  });
  const QString shape = settings_->value(kShapeKey).toString();
  for (const auto& [choice, name] : kShapeNames) {
    QAbstractButton* button = controls_.choices.at(choice);
    if (shape == QLatin1String(name)) button->setChecked(true);
    connect(button, &QAbstractButton::toggled, this, [this, name](bool on) {
      if (on) settings_->setValue(kShapeKey, QString::fromLatin1(name));
    });
  }

  controls_.show_result_action->setChecked(settings_->value(kShowResultKey, true).toBool());
  connect(controls_.show_result_action, &QAction::toggled, this,
          [this](bool on) { settings_->setValue(kShowResultKey, on); });
  thumbnails_ = std::make_unique<ThumbnailLoader>(session_.runner, session_.files, session_.work_dir);
  connect(thumbnails_.get(), &ThumbnailLoader::Decoded, this, &MainWindow::ShowThumbnail);
  connect(thumbnails_.get(), &ThumbnailLoader::Finished, this, &MainWindow::ThumbnailsDone);

  // The buttons trigger these actions.
  connect(controls_.open_firmware_action, &QAction::triggered, this, &MainWindow::OpenFirmware);
  connect(controls_.open_image_action, &QAction::triggered, this, &MainWindow::ChooseReplacement);
  connect(controls_.replace_action, &QAction::triggered, this, &MainWindow::ReplacePicture);
  connect(controls_.restore_action, &QAction::triggered, this, &MainWindow::RestoreOriginalFirmware);
  connect(controls_.quit_action, &QAction::triggered, this, &QWidget::close);
  connect(controls_.about_action, &QAction::triggered, this, &MainWindow::ShowAbout);
  connect(controls_.help_action, &QAction::triggered, this, &MainWindow::ShowHelp);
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

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  thumbnails_.reset();  // its decoder ended before the session's work directory goes
}

bool MainWindow::Run(const QString& doing, const Command& command) {
  if (busy_) return false;
  ShowBusy(true);
  ShowStatus(doing + QStringLiteral("\u2026  Cancel or Escape stops it."));
  const int lines_before = controls_.log->LineCount();
  QString result;
  try {
    result = command(session_, *ops_);
  } catch (const Cancelled& e) {
    // The command stopped where nothing was half-done; what it made in the
    // work directory goes with it.
    ops_->Log(e.what());
    RemoveCommandWorkFiles(session_);
    controls_.progress->setValue(0);
    result = QString::fromLocal8Bit(e.what());
  } catch (const std::exception& e) {
    // IoError names the file, the offset and the reason; any other failure
    // ends the command the same way instead of ending the program.
    ops_->FlushLog();
    controls_.progress->setValue(0);
    const QString error = QString::fromLocal8Bit(e.what());
    result = QStringLiteral("Failed: ") + error.section(QLatin1Char('\n'), 0, 0);
    prompter_->ShowMessage(error, QString::fromLatin1(kTitle), MessageIcon::Error);
  }
  // The selection may have moved during the command (the replaced picture
  // followed to its new place): "Replace Image" follows it.
  if (!quit_when_idle_) ShowReplaceReadiness(*ops_, session_, false);
  ShowBusy(false);
  ops_->FlushLog();
  if (result.isEmpty() && controls_.log->LineCount() > lines_before)
    result = controls_.log->Line(controls_.log->LineCount() - 1);
  ShowStatus(result.isEmpty() ? status_before_ : result);
  ShowTitle();
  if (quit_when_idle_) QCoreApplication::quit();
  else if (close_when_idle_) close();
  return true;
}

void MainWindow::ShowStatus(const QString& text) {
  // Text shown during a command is not remembered. After "3 pictures found", a cancelled dialog
  // brings that line back instead of the "Opening" text.
  if (!busy_) status_before_ = text;
  controls_.status_text->SetFullText(text);
}

void MainWindow::ShowTitle() {
  const QString name = QString::fromStdString(session_.firmware.FirmwareName);
  setWindowTitle(name.isEmpty() ? QString::fromLatin1(kTitle)
                                : name + QStringLiteral(" \u2014 ") + QString::fromLatin1(kTitle));
}

// The session counts pictures from 0 and the text counts from 1: selected 4 reads "picture 5".
QString MainWindow::SelectedName() const { return QStringLiteral("picture %1").arg(session_.selected + 1); }

void MainWindow::ShowBusy(bool busy) {
  if (busy) {
    QWidget* focus = QApplication::focusWidget();
    focus_before_ = focus && focus->window() == this ? focus : focusWidget();
  }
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
    // Disabling the steps moved the focus away; it goes back where the
    // user left it, when that control can still take it.
    if (focus_before_ && focus_before_->isEnabled() && focus_before_->isVisible()) focus_before_->setFocus();
    ShowThumbnailCancel();
  }
}

void MainWindow::ShowThumbnailCancel() {
  if (busy_ || !DecodingThumbnails()) return;
  controls_.cancel->setEnabled(true);
  controls_.cancel->setVisible(true);
}

namespace {

// The list as the thumbnails show it: the file as analysed and where each
// picture lies.
std::string ListKey(const FirmwareState& state) {
  std::string key = state.FirmwarePath + '\n' + std::to_string(state.Identity.device) + ':' +
                    std::to_string(state.Identity.inode) + ':' + std::to_string(state.Identity.size) + ':' +
                    std::to_string(state.Identity.modified_ns) + ':' + std::to_string(state.Identity.content_hash);
  if (!state.PicturesFound) return key;
  for (int k = 0; k < state.PictureCount && static_cast<size_t>(k) < state.Pictures.size(); ++k) {
    const PictureRecord& p = state.Pictures[static_cast<size_t>(k)];
    key += '\n' + std::to_string(p.StreamStart) + ':' + std::to_string(p.StreamEnd);
  }
  return key;
}

}  // namespace

namespace {

bool EveryRowHasAThumbnail(const QTableWidget& grid) {
  for (int row = 0; row < grid.rowCount(); ++row) {
    const QTableWidgetItem* item = grid.item(row, kThumbnailColumn);
    if (!item || item->data(kThumbnailRole).isNull()) return false;
  }
  return true;
}

}  // namespace

void MainWindow::StartThumbnails() {
  const std::string key = ListKey(session_.firmware);
  const bool same_list = key == thumbnails_of_;
  // An analysis of the same file rebuilds the rows, and their thumbnails go
  // with them: what is done counts only while every row still shows one.
  if (same_list && ((thumbnails_done_ && EveryRowHasAThumbnail(*controls_.grid)) || DecodingThumbnails())) return;
  thumbnails_->Stop();
  thumbnails_of_ = key;
  thumbnails_done_ = false;
  QTableWidget* grid = controls_.grid;
  if (!same_list)
    for (int row = 0; row < grid->rowCount(); ++row)
      if (QTableWidgetItem* item = grid->item(row, kThumbnailColumn)) {
        item->setData(kThumbnailRole, QVariant());
        QString tip = item->toolTip();
        tip.remove(QLatin1Char('\n') + kPlaceholderTip).remove(kPlaceholderTip);
        item->setToolTip(tip);
      }
  if (!session_.firmware.PicturesFound || session_.firmware.PictureCount == 0) return;
  thumbnails_->Start(PlanThumbnails(session_), qRound(ThumbnailHeight(grid->font()) * grid->devicePixelRatioF()));
  ShowThumbnailCancel();
}

void MainWindow::ShowThumbnail(int generation, int number, const QImage& picture, bool decoded) {
  if (generation != thumbnails_->generation()) return;
  QTableWidgetItem* item = controls_.grid->item(number - 1, kThumbnailColumn);
  if (!item) return;
  QPixmap pixmap = QPixmap::fromImage(picture);
  pixmap.setDevicePixelRatio(controls_.grid->devicePixelRatioF());
  item->setData(kThumbnailRole, pixmap);
  // The cell's own tooltip (set with its text) stays; a placeholder adds why.
  if (!decoded && !item->toolTip().contains(kPlaceholderTip))
    item->setToolTip(item->toolTip().isEmpty() ? kPlaceholderTip : item->toolTip() + QLatin1Char('\n') + kPlaceholderTip);
}

void MainWindow::ThumbnailsDone(int generation, bool cancelled, bool complete) {
  if (generation != thumbnails_->generation()) return;
  thumbnails_done_ = complete;
  if (busy_) return;  // the running command's Cancel button stays
  if (cancelled) {
    ops_->Log(Cancelled().what());
    ops_->FlushLog();
  }
  controls_.cancel->setVisible(false);
  controls_.cancel->setEnabled(false);
}

void MainWindow::CancelCommand() {
  if (!busy_) {
    if (DecodingThumbnails()) {
      thumbnails_->RequestStop();
      controls_.cancel->setEnabled(false);
    }
    return;
  }
  ops_->RequestCancel();
  controls_.cancel->setEnabled(false);  // asked once; the command ends at its next check
}

void MainWindow::QuitWhenIdle() {
  // Set before the cancel request, so that Run finds it when the command ends and quits there.
  quit_when_idle_ = true;
  if (!busy_) {
    QCoreApplication::quit();
    return;
  }
  CancelCommand();
  // A question or dialog of the command would wait for an answer: it is
  // closed unanswered, which declines.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    // Closing one dialog can bring another to the front, hence the loop. A dialog that refuses to
    // close ends it, which would otherwise spin forever.
    if (!modal->close()) break;
  }
}

void MainWindow::OpenFirmware() {
  OpenFirmwareBy([](Session& session, FrontEnd& ui) { return mirvane::AskAndOpenFirmware(session, ui); });
}

void MainWindow::OpenFirmwareFile(const QString& path) {
  OpenFirmwareBy([this, path](Session& session, FrontEnd& ui) {
    const std::string given = ops_->UseGivenPath(Dialog::OpenFirmware, path);
    mirvane::OpenFirmware(session, ui, given);
    return std::optional<std::string>(given);
  });
}

// A firmware whose analysis ran through joins the recent ones.
void MainWindow::OpenFirmwareBy(const PathStep& open) {
  const bool ran = Run(QStringLiteral("Opening a firmware"), [this, &open](Session& session, FrontEnd& ui) {
    // A new analysis: the decoding of the list it replaces ends first.
    thumbnails_->Stop();
    const std::optional<std::string> path = open(session, ui);
    if (!path) return status_before_;  // cancelled
    RememberFirmware(*settings_, Shown(*path));
    FillRecentMenu();
    const QString name = QString::fromStdString(session.firmware.FirmwareName);
    const int found = session.firmware.PictureCount;
    if (!session.firmware.PicturesFound || found == 0) return name + QStringLiteral(": no picture found");
    return name + (found == 1 ? QStringLiteral(": 1 picture found") : QStringLiteral(": %1 pictures found").arg(found));
  });
  // A command that Run refused (another one is running) starts nothing.
  if (ran) StartThumbnails();
}

void MainWindow::ChooseReplacement() {
  ChooseReplacementBy(
      [](Session& session, FrontEnd& ui) { return mirvane::AskAndChooseReplacement(session, ui); });
}

void MainWindow::ChooseReplacementFile(const QString& path) {
  ChooseReplacementBy([this, path](Session& session, FrontEnd& ui) {
    const std::string given = ops_->UseGivenPath(Dialog::OpenImage, path);
    return mirvane::ChooseReplacement(session, ui, given) ? std::optional<std::string>(given) : std::nullopt;
  });
}

void MainWindow::ChooseReplacementBy(const PathStep& choose) {
  Run(QStringLiteral("Choosing a replacement for ") + SelectedName(), [this, &choose](Session& session, FrontEnd& ui) {
    // Cancelled or refused: the log says why, or nothing happened.
    if (!choose(session, ui) || SourceRefusal(session)) return QString();
    return QStringLiteral("Replacement for %1: %2").arg(SelectedName(), controls_.source_panel->text());
  });
}

void MainWindow::OpenInVideoPlayer() {
  Run(QStringLiteral("Handing %1 to the video player").arg(SelectedName()), [](Session& session, FrontEnd& ui) {
    mirvane::OpenInVideoPlayer(session, ui);
    return QString();
  });
}

void MainWindow::FillRecentMenu() {
  QMenu* menu = controls_.recent_menu;
  // Rebuilt from the settings each time. Clearing also deletes the entries that belong to this
  // menu alone, along with their connections.
  menu->clear();
  const QStringList paths = RecentFirmware(*settings_);
  for (qsizetype k = 0; k < paths.size(); ++k) {
    const QString path = paths[k];
    QAction* entry = menu->addAction(RecentEntry(static_cast<int>(k + 1), path, menu->fontMetrics()));
    entry->setToolTip(path);
    entry->setData(path);
    connect(entry, &QAction::triggered, this, [this, path] { OpenFirmwareFile(path); });
  }
  // A disabled submenu cannot be opened and so never gets aboutToShow. That is why the constructor
  // and OpenFirmware fill the menu as well.
  menu->setEnabled(!paths.isEmpty());
}

void MainWindow::ReplacePicture() {
  const bool ran = Run(QStringLiteral("Replacing ") + SelectedName(), [this](Session& session, FrontEnd& ui) {
    session.options = ReadReplaceOptions(controls_);
    const int64_t start_before = session.Selected().StreamStart;
    if (mirvane::ReplacePicture(session, ui) != ReplaceOutcome::Replaced) {
      controls_.progress->setValue(0);
      return QStringLiteral("Nothing was replaced.");
    }
    // The selection followed the picture to where it now lies.
    const PictureRecord& now = session.Selected();
    const QString place = now.StreamStart == start_before
                              ? QStringLiteral("in place")
                              : QStringLiteral("moved to 0x") +
                                    QString::number(now.StreamStart, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    const QString kept = !session.backup_kept.empty()
                             ? QStringLiteral("original kept as ") + QString::fromLocal8Bit(session.backup_kept.c_str())
                             : QStringLiteral("no backup kept");
    return QStringLiteral("Replaced %1: %2 bytes %3; %4")
        .arg(SelectedName(), QLocale(QLocale::English).toString(static_cast<qlonglong>(now.DataSize)), place, kept);
  });
  // A command that Run refused (another one is running) starts nothing.
  if (ran) StartThumbnails();
}

void MainWindow::RestoreOriginalFirmware() {
  const bool ran = Run(QStringLiteral("Restoring the original firmware"), [](Session& session, FrontEnd& ui) {
    if (mirvane::RestoreOriginalFirmware(session, ui) != RestoreOutcome::Restored)
      return QStringLiteral("Nothing was restored.");
    return QStringLiteral("Restored the original of %1").arg(QString::fromLocal8Bit(session.firmware.FirmwareName.c_str()));
  });
  // A command that Run refused (another one is running) starts nothing.
  if (ran) StartThumbnails();
}

void MainWindow::ViewPicture() {
  Run(QStringLiteral("Decoding ") + SelectedName(), [this](Session& session, FrontEnd& ui) {
    const auto previews = findChildren<PreviewWindow*>().size();
    mirvane::ViewPicture(session, ui);
    return findChildren<PreviewWindow*>().size() > previews ? QStringLiteral("Showing %1").arg(SelectedName())
                                                              : QString();
  });
}

void MainWindow::SavePictureStream() {
  Run(QStringLiteral("Saving %1 as MPEG video").arg(SelectedName()), [this](Session& session, FrontEnd& ui) {
    const std::optional<std::string> saved = mirvane::AskAndSavePictureStream(session, ui);
    if (!saved) return status_before_;  // cancelled
    return QStringLiteral("Saved %1 as %2").arg(SelectedName(), QFileInfo(Shown(*saved)).fileName());
  });
}

void MainWindow::SavePictureAsTga() {
  Run(QStringLiteral("Saving %1 as TGA").arg(SelectedName()), [this](Session& session, FrontEnd& ui) {
    const std::optional<std::string> saved = mirvane::AskAndSavePictureAsTga(session, ui);
    if (!saved) return QString();  // cancelled, or the box says why
    return QStringLiteral("Saved %1 as %2.tga").arg(SelectedName(), QFileInfo(Shown(*saved)).fileName());
  });
}

void MainWindow::PreparePopup() {
  // Both kinds have a decoder: "Save TGA picture" is offered for every picture.
  controls_.save_picture->setEnabled(true);
}

void MainWindow::ShowAbout() {
  // No command, so not through Run; refused like one while a command runs,
  // so that its modal box does not stack on the command's.
  if (busy_) return;
  prompter_->ShowAbout(AboutText(), QString::fromLatin1(kAboutCaption));
}

void MainWindow::ShowHelp() {
  const QString help = HelpLocation();
  // The message box appears only when the desktop could not open the manual.
  if (prompter_->OpenWithDesktop(help)) return;
  prompter_->ShowMessage(QStringLiteral("The desktop has no program to show %1.\nThe manual is also at %2")
                             .arg(help, QStringLiteral(MIRVANE_HOME_URL)),
                         QStringLiteral("Mirvane Help"), MessageIcon::Information);
}

void MainWindow::SelectPicture(int row) {
  // Qt reports row -1 when the grid has no current cell; the session then keeps its selection.
  if (row < 0) return;
  // A command moves the selection as part of its work (the replaced picture
  // followed to its new place): it decides "Replace Image" itself.
  if (busy_) {
    // Only the index is recorded. Run calls ShowReplaceReadiness once the command is over.
    session_.selected = row;
  } else {
    mirvane::SelectPicture(session_, *ops_, row);
    ops_->FlushLog();
  }
  controls_.grid->viewport()->update();
}

// The change of cell emits currentCellChanged, which leads to SelectPicture. If that cell is
// already current, there is no signal and nothing runs.
void MainWindow::SelectRow(int index) { controls_.grid->setCurrentCell(index, 0); }

void MainWindow::ShowPopup(const QPoint& at) {
  // The popup starts nothing itself (its entries go through Run); it is not
  // offered over a running command.
  if (busy_ || !controls_.grid->isEnabled()) return;
  PreparePopup();
  // The grid reports the position in its viewport's coordinates, so the viewport does the mapping;
  // the grid itself would be off by its headers and frame.
  controls_.popup->popup(controls_.grid->viewport()->mapToGlobal(at));
}

void MainWindow::AskToStopAndClose() {
  // Further clicks on the close button do nothing while the question is open or after a Yes. A No
  // clears the first flag, so a later click asks again.
  if (stop_question_open_ || close_when_idle_) return;
  stop_question_open_ = true;
  prompter_->AskYesNoLater(QString::fromLatin1(kStopQuestion), QString::fromLatin1(kTitle), false, [this](bool yes) {
    stop_question_open_ = false;
    if (!yes) return;
    if (!busy_) {
      close();  // the command ended while the question was open
      return;
    }
    // Set before the request, so that Run closes the window when the command has ended.
    close_when_idle_ = true;
    CancelCommand();
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Not a command: closing during one asks first.
  if (busy_) {
    event->ignore();
    AskToStopAndClose();
    return;
  }
  thumbnails_->Stop();
  CloseWorkFiles(session_);
  for (PreviewWindow* preview : findChildren<PreviewWindow*>()) preview->close();
  event->accept();
}

// Not an entry point: while a command runs, it drops the user's input to the
// window (but the log's and Cancel's), so that the disabled look holds.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Escape stops the thumbnails' decoding as Cancel does; nothing else
  // waits while it runs.
  if (!busy_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      DecodingThumbnails() && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
    CancelCommand();
    return true;
  }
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

// The names a replacement may have now: none while "Open Image file" is off.
std::string ReplacementFilter(const Session& session, const MainControls& controls) {
  // The range check guards the Selected() call below. A negative selection becomes a huge size_t
  // and is rejected by the same test.
  if (!controls.open_image_action->isEnabled() || static_cast<size_t>(session.selected) >= session.firmware.Pictures.size())
    return {};
  return session.Selected().Kind == StreamKind::Mpeg2 ? kMpeg2ImageFilter : kMpeg4ImageFilter;
}

FileDrop DropOf(const QMimeData* data, const Session& session, const MainControls& controls) {
  if (!data) return {};
  return ClassifyDrop(*data, ReplacementFilter(session, controls));
}

}  // namespace

// Files are let in even when the window cannot take them, so that the drop
// can say why in the log.
namespace {

bool CarriesFiles(const QMimeData* data) { return data && data->hasUrls() && !data->urls().isEmpty(); }

}  // namespace

// A drop's command goes through Run; the drop itself is not taken while a
// command runs, so that it leaves nothing, not even its log line.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!busy_ && CarriesFiles(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  // Tested again on each move, since a command may start or end while the drag hovers over the
  // window.
  if (!busy_ && CarriesFiles(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (busy_ || !CarriesFiles(event->mimeData())) return;
  const FileDrop drop = DropOf(event->mimeData(), session_, controls_);
  if (drop.use == DropUse::None) {
    ops_->Log(RefusedDropLine(*event->mimeData(), ReplacementFilter(session_, controls_)).toStdString());
    ops_->FlushLog();
    // The refusal was just logged and flushed, so it is the last line; the status bar repeats it.
    ShowStatus(controls_.log->Line(controls_.log->LineCount() - 1));
    return;
  }
  event->acceptProposedAction();
  // The drop is captured by value because the event and its data are gone when the timer fires.
  // With this window as context, the call is dropped if the window is destroyed first. Should a
  // command be running by then, the busy_ check in the called method discards the drop.
  QTimer::singleShot(0, this, [this, drop] {
    if (drop.use == DropUse::OpenFirmware)
      OpenFirmwareFile(drop.path);
    else
      ChooseReplacementFile(drop.path);
  });
}

}  // namespace mirvane::qt
