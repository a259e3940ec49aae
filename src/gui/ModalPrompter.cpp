#include "gui/ModalPrompter.h"

#include <QFileDialog>
#include <QMessageBox>

#include "gui/DesktopOpener.h"

namespace mirvane::qt {
namespace {

// The same file dialog on every desktop: Qt's own, so that the filters show
// their descriptions exactly and nothing adds an extension. The save dialogs
// replace an existing file without asking, as the commands expect.
std::optional<QString> RunFileDialog(QWidget* owner, QFileDialog::AcceptMode mode,
                                     const QStringList& filters, const QString& start) {
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(mode);
  if (mode == QFileDialog::AcceptOpen) {
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  }
  dialog.setNameFilters(filters);
  const QFileInfo info(start);
  if (!start.isEmpty() && info.isDir()) {
    dialog.setDirectory(start);
  } else if (!start.isEmpty()) {
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

// Message texts break their lines with carriage returns.
QString Lines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

std::optional<QString> ModalPrompter::OpenFile(Dialog, const QStringList& filters, const QString& start) {
  return RunFileDialog(owner_, QFileDialog::AcceptOpen, filters, start);
}

std::optional<QString> ModalPrompter::SaveFile(Dialog, const QStringList& filters, const QString& start) {
  return RunFileDialog(owner_, QFileDialog::AcceptSave, filters, start);
}

bool ModalPrompter::AskYesNo(const QString& text, const QString& caption, bool default_yes) {
  QMessageBox box(QMessageBox::NoIcon, caption, Lines(text), QMessageBox::Yes | QMessageBox::No, owner_);
  box.setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

Answer ModalPrompter::AskYesNoCancel(const QString& text, const QString& caption, bool default_yes) {
  QMessageBox box(QMessageBox::NoIcon, caption, Lines(text), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  owner_);
  box.setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
  box.setEscapeButton(QMessageBox::Cancel);
  const int pressed = box.exec();
  return pressed == QMessageBox::Yes ? Answer::Yes : pressed == QMessageBox::No ? Answer::No : Answer::Cancel;
}

void ModalPrompter::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
  const QMessageBox::Icon qt_icon = icon == MessageIcon::Error         ? QMessageBox::Critical
                                    : icon == MessageIcon::Information ? QMessageBox::Information
                                                                       : QMessageBox::NoIcon;
  QMessageBox box(qt_icon, caption, Lines(text), QMessageBox::Ok, owner_);
  box.exec();
}

bool ModalPrompter::OpenWithDesktop(const QString& path) { return OpenWithDesktopProgram(path); }

}  // namespace mirvane::qt
