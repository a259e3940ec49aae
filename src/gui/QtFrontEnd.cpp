#include "gui/QtFrontEnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QAction>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>

#include "gui/ElidedPanel.h"
#include "gui/FileFilter.h"
#include "gui/LogView.h"
#include "platform/StopSignals.h"
#include "gui/PreviewWindow.h"
#include "gui/ShownPicture.h"

namespace mirvane::qt {
namespace {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromLocal(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Paints what changed while a command runs, without taking user input.
void PaintPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

constexpr Dialog kDialogs[] = {Dialog::OpenFirmware, Dialog::OpenImage, Dialog::SaveVideo, Dialog::SaveTga};

// Where the settings keep a dialog's folder.
QString FolderKey(Dialog dialog) {
  switch (dialog) {
    case Dialog::OpenFirmware: return QStringLiteral("Folders/OpenFirmware");
    case Dialog::OpenImage: return QStringLiteral("Folders/OpenImage");
    case Dialog::SaveVideo: return QStringLiteral("Folders/SaveVideo");
    case Dialog::SaveTga: return QStringLiteral("Folders/SaveTga");
  }
  return {};
}
const QString kLastFolderKey = QStringLiteral("Folders/Last");

// A kept folder counts only while it is still there.
QString ExistingFolder(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString(); }

}  // namespace

QtFrontEnd::QtFrontEnd(QWidget* form, const MainControls& controls, Prompter& prompter, QSettings* settings)
    : form_(form), controls_(controls), prompter_(prompter), settings_(settings) {
  flush_timer_.setSingleShot(true);
  QObject::connect(&flush_timer_, &QTimer::timeout, [this] { FlushLog(); });
  if (!settings_) return;
  for (Dialog dialog : kDialogs) {
    const QString folder = ExistingFolder(settings_->value(FolderKey(dialog)).toString());
    if (!folder.isEmpty()) saved_folders_[dialog] = folder;
  }
  last_folder_ = ExistingFolder(settings_->value(kLastFolderKey).toString());
}

void QtFrontEnd::Log(const std::string& line) {
  pending_log_ << QString::fromStdString(line);
  if (since_flush_.isValid() && since_flush_.elapsed() < kLogIntervalMs) {
    if (!flush_timer_.isActive()) flush_timer_.start(kLogIntervalMs);
    return;
  }
  FlushLog();
}

void QtFrontEnd::FlushLog() {
  flush_timer_.stop();
  since_flush_.restart();
  if (pending_log_.isEmpty()) return;
  controls_.log->AppendLines(pending_log_);
  pending_log_.clear();
  PaintPending();
}

void QtFrontEnd::SetPanelText(Panel panel, const std::string& text) {
  ElidedPanel* label = panel == Panel::Firmware ? controls_.firmware_panel : controls_.source_panel;
  label->SetFullText(QString::fromStdString(text));
}

void QtFrontEnd::SetEnabled(Control control, bool enabled) {
  switch (control) {
    // The Picture menu acts on the grid's selection: it is there when the grid is.
    case Control::PictureGrid:
      controls_.grid->setEnabled(enabled);
      for (QAction* action : {controls_.view, controls_.save_video, controls_.save_picture, controls_.open_player})
        action->setEnabled(enabled);
      break;
    // The buttons follow their actions.
    case Control::OpenImageButton: controls_.open_image_action->setEnabled(enabled); break;
    case Control::ReplaceButton: controls_.replace_action->setEnabled(enabled); break;
    case Control::UseSpareCheckBox: controls_.use_spare->setEnabled(enabled); break;
    case Control::ColorGroup: controls_.color_group->setEnabled(enabled); break;
    case Control::OrientationGroup:
      // The shape, like the orientation, is a choice of the JPEG conversion.
      controls_.orientation_group->setEnabled(enabled);
      controls_.shape_group->setEnabled(enabled);
      break;
  }
}

// The grid's row count includes its header row; the table widget counts only
// the picture rows. Rows that stay keep their text. A grid always has a
// selected row, so that the selected picture is the highlighted one.
void QtFrontEnd::SetGridRowCount(int rows) {
  QTableWidget* grid = controls_.grid;
  grid->setRowCount(std::max(1, rows - 1));
  if (grid->currentRow() < 0) grid->setCurrentCell(0, 0);
}

void QtFrontEnd::SetGridCell(int column, int row, const std::string& text) {
  QTableWidget* grid = controls_.grid;
  if (row < 1 || column < 0 || column >= kGridColumns) return;
  if (row > grid->rowCount()) SetGridRowCount(row + 1);
  QTableWidgetItem* item = grid->item(row - 1, column);
  if (!item) {
    item = new QTableWidgetItem;
    grid->setItem(row - 1, column, item);
  }
  item->setText(QString::fromStdString(text));
  item->setData(Qt::ForegroundRole, QVariant());
  item->setToolTip(QString());
}

void QtFrontEnd::SetGridRowMuted(int row) {
  QTableWidget* grid = controls_.grid;
  const QColor muted = grid->palette().color(QPalette::Disabled, QPalette::Text);
  for (int column = 0; column < grid->columnCount(); ++column)
    if (QTableWidgetItem* item = grid->item(row - 1, column)) {
      item->setForeground(muted);
      item->setToolTip(QStringLiteral("An old copy that a move left behind: no pointer of the firmware leads to it, "
                                      "so the player does not show it."));
    }
}

void QtFrontEnd::Progress(int percent) {
  controls_.progress->setValue(std::clamp(percent, 0, 100));
  PaintPending();
}

void QtFrontEnd::Idle() {
  if (!pending_log_.isEmpty() && since_flush_.elapsed() >= kLogIntervalMs) FlushLog();
  QCoreApplication::processEvents();
}

bool QtFrontEnd::CancelRequested() { return cancel_requested_ || CaughtStopSignal() != 0; }

QString QtFrontEnd::StartFolder(Dialog dialog) const {
  if (auto it = last_paths_.find(dialog); it != last_paths_.end()) return QFileInfo(it->second).absolutePath();
  if (auto it = saved_folders_.find(dialog); it != saved_folders_.end()) return it->second;
  return last_folder_.isEmpty() ? QDir::currentPath() : last_folder_;
}

void QtFrontEnd::Remember(Dialog dialog, const QString& path) {
  last_paths_[dialog] = path;
  last_folder_ = QFileInfo(path).absolutePath();
  if (settings_) {
    settings_->setValue(FolderKey(dialog), last_folder_);
    settings_->setValue(kLastFolderKey, last_folder_);
    settings_->sync();
  }
}

std::optional<std::string> QtFrontEnd::Confirmed(Dialog dialog, const std::optional<QString>& path) {
  if (!path) return std::nullopt;
  Remember(dialog, *path);
  return LocalPath(*path);
}

std::string QtFrontEnd::UseGivenPath(Dialog dialog, const QString& path) {
  Remember(dialog, path);
  return LocalPath(path);
}

void QtFrontEnd::SelectGridRow(int row) {
  if (row >= 1 && row <= controls_.grid->rowCount()) controls_.grid->setCurrentCell(row - 1, 0);
}

std::optional<std::string> QtFrontEnd::ShowOpenDialog(Dialog dialog, const std::string& filter) {
  FlushLog();  // the user sees the log up to this point
  auto it = last_paths_.find(dialog);
  const QString start = it != last_paths_.end() ? it->second : StartFolder(dialog);
  return Confirmed(dialog, prompter_.OpenFile(dialog, DialogNameFilters(dialog, filter), start));
}

std::optional<std::string> QtFrontEnd::ShowSaveDialog(Dialog dialog, const std::string& filter,
                                                    const std::string& default_name) {
  FlushLog();
  const QString start = QDir(StartFolder(dialog)).filePath(FromLocal(default_name));
  std::optional<QString> path = prompter_.SaveFile(dialog, DialogNameFilters(dialog, filter), start);
  // A video saved without an extension would open nowhere; the TGA command
  // adds its own.
  if (path && dialog == Dialog::SaveVideo) path = WithDefaultSuffix(filter, *path);
  return Confirmed(dialog, path);
}

bool QtFrontEnd::Ask(Question question, const std::string& detail) {
  FlushLog();  // the user sees the log up to this point
  return prompter_.AskYesNo(QString::fromStdString(FullText(question, detail)),
                            QString::fromUtf8(TextOf(question).caption), DefaultsToYes(question));
}

Answer QtFrontEnd::AskOrCancel(Question question) {
  FlushLog();  // the user sees the log up to this point
  return prompter_.AskYesNoCancel(QString::fromStdString(FullText(question, "")),
                                  QString::fromUtf8(TextOf(question).caption), DefaultsToYes(question));
}

void QtFrontEnd::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  FlushLog();  // the user sees the log up to this point
  prompter_.ShowMessage(QString::fromStdString(text), QString::fromStdString(caption), icon);
}

bool QtFrontEnd::ConfirmResult(const ResultToConfirm& result) {
  FlushLog();  // the user sees the log up to this point
  QImage photo;
  if (!result.photo_path.empty()) {
    QImageReader reader(FromLocal(result.photo_path));
    reader.setAutoTransform(true);
    photo = reader.read();
  }
  return prompter_.ConfirmResult(ShownPicture(result.picture), photo, QString::fromStdString(result.summary));
}

void QtFrontEnd::ShowPreview(const PreviewPicture& picture) {
  FlushLog();  // the user sees the log up to this point
  auto* preview = new PreviewWindow(picture, form_);
  // The preview takes the focus; once it is closed the main window has it
  // back, on the control that had it.
  QObject::connect(preview, &QObject::destroyed, form_, [form = form_] {
    if (form->isVisible()) form->activateWindow();
  });
  preview->show();
  preview->activateWindow();
}

void QtFrontEnd::OpenWithDesktop(const std::string& path) {
  const QString file = FromLocal(path);
  if (prompter_.OpenWithDesktop(file)) return;
  prompter_.ShowMessage(QStringLiteral("The desktop has no video player for %1 files.\n"
                                       "Install one, or set one up for this kind of file, and try again.")
                            .arg(QLatin1Char('.') + QFileInfo(file).suffix()),
                        QStringLiteral("Open in video player"), MessageIcon::Information);
}

}  // namespace mirvane::qt
