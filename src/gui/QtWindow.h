#pragma once

#include <map>
#include <optional>
#include <string>

#include <QString>

#include "commands/Window.h"
#include "gui/MainControls.h"
#include "gui/Prompter.h"

class QWidget;

namespace mirvane::qt {

// The window operations over the main window's widgets. Dialogs, questions
// and message boxes go through the Prompter. Every file dialog starts where
// it was last confirmed.
class QtWindow : public Window {
 public:
  QtWindow(QWidget* form, const MainControls& controls, Prompter& prompter);

  // The next time `dialog` is shown, it is answered with `path` at once (a
  // firmware named on the command line goes through "Open Firmware file").
  void Preanswer(Dialog dialog, const QString& path) { preanswers_[dialog] = path; }

  void Log(const std::string& line) override;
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
  void SelectGridRow(int row) override;
  std::optional<std::string> ShowOpenDialog(Dialog dialog, const std::string& filter) override;
  std::optional<std::string> ShowSaveDialog(Dialog dialog, const std::string& filter,
                                            const std::string& default_name) override;
  using Window::Ask;
  bool Ask(Question question, const std::string& detail) override;
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  void ShowPreview(const PreviewPicture& picture) override;
  void OpenWithDesktop(const std::string& path) override;

 private:
  // Where a dialog opens: its own last path, else the folder of any dialog's.
  QString StartFolder(Dialog dialog) const;
  std::optional<std::string> Confirmed(Dialog dialog, const std::optional<QString>& path);

  QWidget* form_;
  const MainControls& controls_;
  Prompter& prompter_;
  std::map<Dialog, QString> last_paths_;
  QString last_folder_;
  std::map<Dialog, QString> preanswers_;
  bool cancel_requested_ = false;
};

}  // namespace mirvane::qt
