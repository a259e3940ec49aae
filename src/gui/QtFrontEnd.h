#pragma once

#include <map>
#include <optional>
#include <string>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "commands/FrontEnd.h"
#include "gui/MainControls.h"
#include "gui/Prompter.h"

class QSettings;
class QWidget;

namespace mirvane::qt {

// The front end over the main window's widgets. Dialogs, questions
// and message boxes go through the Prompter. Every file dialog starts where
// it was last confirmed; with `settings`, each dialog's folder is kept there
// for the next run too.
class QtFrontEnd : public FrontEnd {
 public:
  QtFrontEnd(QWidget* form, const MainControls& controls, Prompter& prompter, QSettings* settings = nullptr);

  // A path given without the dialog (a firmware named on the command line,
  // dropped on the window or picked from the recent ones) counts as the
  // dialog's answer: the dialog next starts there. Returns it as the
  // commands take paths.
  std::string UseGivenPath(Dialog dialog, const QString& path);

  // Log lines are shown in batches, at most every kLogIntervalMs while work
  // runs (a file can make hundreds of thousands), and always before a
  // dialog, a question or a box, and when a command ends.
  void Log(const std::string& line) override;
  void FlushLog();
  void Progress(int percent) override;
  void Idle() override;
  // Cancel, Escape, an agreed close or a stop signal; cleared when a command
  // starts.
  bool CancelRequested() override;
  void RequestCancel() { cancel_requested_ = true; }
  void ClearCancel() { cancel_requested_ = false; }
  void SetPanelText(Panel panel, const std::string& text) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetGridRowCount(int rows) override;
  void SetGridCell(int column, int row, const std::string& text) override;
  void SetGridRowMuted(int row) override;
  void SelectGridRow(int row) override;
  std::optional<std::string> ShowOpenDialog(Dialog dialog, const std::string& filter) override;
  std::optional<std::string> ShowSaveDialog(Dialog dialog, const std::string& filter,
                                            const std::string& default_name) override;
  using FrontEnd::Ask;
  bool Ask(Question question, const std::string& detail) override;
  Answer AskOrCancel(Question question) override;
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  // The photo is read as the desktop shows it (its orientation tag applied).
  bool ConfirmResult(const ResultToConfirm& result) override;
  void ShowPreview(const PreviewPicture& picture) override;
  void OpenWithDesktop(const std::string& path) override;

 private:
  // Where a dialog opens: its own last path, else the folder of any dialog's.
  QString StartFolder(Dialog dialog) const;
  std::optional<std::string> Confirmed(Dialog dialog, const std::optional<QString>& path);
  // Where `dialog` starts next, now that it was answered with `path`.
  void Remember(Dialog dialog, const QString& path);

  QWidget* form_;
  const MainControls& controls_;
  Prompter& prompter_;
  QSettings* settings_;
  std::map<Dialog, QString> last_paths_;     // this run's
  std::map<Dialog, QString> saved_folders_;  // an earlier run's
  QString last_folder_;
  bool cancel_requested_ = false;
  static constexpr int kLogIntervalMs = 100;
  QStringList pending_log_;
  QElapsedTimer since_flush_;
  QTimer flush_timer_;
};

}  // namespace mirvane::qt
