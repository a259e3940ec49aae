#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/Presentation.h"
#include "commands/FrontEnd.h"

namespace mirvane::test {

// A front end that records what the commands do to it and answers dialogs and
// questions from scripted answers (No and cancel when nothing is scripted).
class RecordingFrontEnd : public FrontEnd {
 public:
  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
  };
  struct Asked {
    std::string text;  // the full text, with the detail paragraph when there is one
    std::string caption;
    bool default_yes = true;
  };

  std::vector<std::string> log;
  std::map<Panel, std::string> panels;
  std::map<Control, bool> enabled;
  int grid_rows = 0;
  int selected_row = 0;  // the row last selected by a command (from 1); 0 = none
  std::map<std::pair<int, int>, std::string> cells;  // (column, row)
  std::set<int> muted_rows;  // shown greyed (from 1), until a cell of the row is set again
  std::vector<Message> messages;
  std::vector<Asked> questions;
  std::vector<int> progress;
  // Scripted answers, used in order; a dialog without one is cancelled.
  std::map<Dialog, std::deque<std::string>> dialog_answers;
  std::map<mirvane::Question, bool> answers;  // default No
  std::set<mirvane::Question> cancel;         // backed out of, where a Cancel button is offered
  // Filter and default name of the latest dialog of each kind.
  std::map<Dialog, std::pair<std::string, std::string>> dialogs_shown;
  std::vector<PreviewPicture> previews;    // in the order they were shown
  std::vector<ResultToConfirm> results;    // results shown before writing, in order
  bool write_result = false;               // what ConfirmResult answers: Cancel unless set
  std::vector<std::string> opened_files;   // handed to the desktop
  // When the user asks to cancel, as a click on Cancel while the work runs
  // would: never unless set.
  std::function<bool()> cancel_when;
  int idles = 0;

  // The grid row's five cells joined by a TAB.
  std::string Row(int row) const;

  // What the analysis reports, presented in this front end as the commands do.
  AnalysisPresenter& Analysis() {
    presenter_ = std::make_unique<AnalysisPresenter>(*this);
    return *presenter_;
  }

  void Log(const std::string& line) override { log.push_back(line); }
  void Progress(int percent) override { progress.push_back(percent); }
  void Idle() override { ++idles; }
  bool CancelRequested() override { return cancel_when && cancel_when(); }
  void SetPanelText(Panel panel, const std::string& text) override { panels[panel] = text; }
  void SetEnabled(Control control, bool on) override { enabled[control] = on; }
  void SetGridRowCount(int rows) override { grid_rows = rows; }
  void SetGridCell(int column, int row, const std::string& text) override {
    cells[{column, row}] = text;
    muted_rows.erase(row);
  }
  void SetGridRowMuted(int row) override { muted_rows.insert(row); }
  void SelectGridRow(int row) override { selected_row = row; }
  std::optional<std::string> ShowOpenDialog(Dialog dialog, const std::string& filter) override;
  std::optional<std::string> ShowSaveDialog(Dialog dialog, const std::string& filter,
                                            const std::string& default_name) override;
  using FrontEnd::Ask;
  bool Ask(mirvane::Question question, const std::string& detail) override;
  // Cancel for the questions in `cancel`, else as Ask.
  mirvane::Answer AskOrCancel(mirvane::Question question) override;
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
    messages.push_back({text, caption, icon});
  }
  void ShowPreview(const PreviewPicture& picture) override { previews.push_back(picture); }
  bool ConfirmResult(const ResultToConfirm& result) override {
    results.push_back(result);
    return write_result;
  }
  void OpenWithDesktop(const std::string& path) override { opened_files.push_back(path); }

 private:
  std::unique_ptr<AnalysisPresenter> presenter_;
};

}  // namespace mirvane::test
