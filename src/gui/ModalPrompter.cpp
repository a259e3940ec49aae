#include "gui/ModalPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>

#include "gui/DesktopOpener.h"
#include "gui/FileFilter.h"
#include "gui/ResultDialog.h"

namespace mirvane::qt {
namespace {

// The same file dialog on every desktop: Qt's own, so that the filters show
// their descriptions exactly and nothing adds an extension. The save dialogs
// replace an existing file without asking, as the commands expect.
std::optional<QString> RunFileDialog(QWidget* owner, Dialog which, QFileDialog::AcceptMode mode,
                                     const QStringList& filters, const QString& start) {
  QFileDialog dialog(owner);
  dialog.setWindowTitle(DialogTitle(which));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(mode);
  if (mode == QFileDialog::AcceptOpen) {
    // Opening accepts a file that exists, while saving below also takes a new name.
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  }
  dialog.setNameFilters(filters);
  const QFileInfo info(start);
  // The start may be a folder, a file path or empty. An existing folder /fw is opened as it is;
  // /fw/old.bin opens /fw with old.bin filled in, even if that file does not exist yet. An empty
  // start leaves Qt's default folder.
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
  // The pair is replaced first: otherwise the "\r" in "a\r\nb" would become a second line break
  // and leave an empty line.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Plain lines as rich text: indents kept, web addresses made links.
QString AsRichText(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // Escaping comes before the links are added, or the anchor tags would be escaped as well and
    // show as text.
    QString html = line.toHtmlEscaped();
    html.replace(QRegularExpression(QStringLiteral("(https?://\\S+)")), QStringLiteral("<a href=\"\\1\">\\1</a>"));
    // HTML collapses leading spaces, so each becomes a non-breaking one: two spaces before "by"
    // give "&nbsp;&nbsp;by".
    qsizetype indent = 0;
    while (indent < html.size() && html[indent] == QLatin1Char(' ')) ++indent;
    lines << QStringLiteral("&nbsp;").repeated(indent) + html.mid(indent);
  }
  return lines.join(QLatin1String("<br>"));
}

}  // namespace

std::optional<QString> ModalPrompter::OpenFile(Dialog dialog, const QStringList& filters, const QString& start) {
  return RunFileDialog(owner_, dialog, QFileDialog::AcceptOpen, filters, start);
}

std::optional<QString> ModalPrompter::SaveFile(Dialog dialog, const QStringList& filters, const QString& start) {
  return RunFileDialog(owner_, dialog, QFileDialog::AcceptSave, filters, start);
}

bool ModalPrompter::AskYesNo(const QString& text, const QString& caption, bool default_yes) {
  QMessageBox box(QMessageBox::NoIcon, caption, Lines(text), QMessageBox::Yes | QMessageBox::No, owner_);
  box.setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
  // No is the sole button with a rejecting role, so Qt uses it for Escape and the close button;
  // both return false.
  return box.exec() == QMessageBox::Yes;
}

Answer ModalPrompter::AskYesNoCancel(const QString& text, const QString& caption, bool default_yes) {
  QMessageBox box(QMessageBox::NoIcon, caption, Lines(text), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  owner_);
  box.setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
  // Named explicitly so that Escape and closing the box mean Cancel and are not mistaken for No.
  box.setEscapeButton(QMessageBox::Cancel);
  const int pressed = box.exec();
  return pressed == QMessageBox::Yes ? Answer::Yes : pressed == QMessageBox::No ? Answer::No : Answer::Cancel;
}

void ModalPrompter::AskYesNoLater(const QString& text, const QString& caption, bool default_yes,
                                  std::function<void(bool)> answered) {
  // Shown by the event loop that runs anyway: nothing waits for the answer.
  auto* box = new QMessageBox(QMessageBox::NoIcon, caption, Lines(text), QMessageBox::Yes | QMessageBox::No, owner_);
  // The box outlives this call, so it is allocated on the heap and deletes itself once closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
  // finished is emitted for a button and for closing alike, so the caller gets an answer either
  // way; closing counts as No. The callback moves into the connection, which lives as long as the
  // box.
  QObject::connect(box, &QMessageBox::finished, box,
                   [answered = std::move(answered)](int button) { answered(button == QMessageBox::Yes); });
  // Unlike exec(), open() returns immediately and blocks input to the owner's window only.
  box->open();
}

void ModalPrompter::ShowAbout(const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::NoIcon, caption, AsRichText(text), QMessageBox::Ok, owner_);
  box.setTextFormat(Qt::RichText);
  box.setTextInteractionFlags(Qt::TextBrowserInteraction);  // the home page opens in the browser
  // Without an owner, the application's icon is used.
  const QIcon icon = owner_ ? owner_->windowIcon() : QApplication::windowIcon();
  box.setIconPixmap(icon.pixmap(64, 64));
  box.exec();
}

void ModalPrompter::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
  // Values other than Error and Information show no icon.
  const QMessageBox::Icon qt_icon = icon == MessageIcon::Error         ? QMessageBox::Critical
                                    : icon == MessageIcon::Information ? QMessageBox::Information
                                                                       : QMessageBox::NoIcon;
  QMessageBox box(qt_icon, caption, Lines(text), QMessageBox::Ok, owner_);
  box.exec();
}

bool ModalPrompter::OpenWithDesktop(const QString& path) { return OpenWithDesktopProgram(path); }

bool ModalPrompter::ConfirmResult(const QImage& result, const QImage& photo, const QString& summary) {
  ResultDialog dialog(result, photo, summary, owner_);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace mirvane::qt
