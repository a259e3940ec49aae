#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "commands/FrontEnd.h"
#include "platform/StopSignals.h"

namespace mirvane::cli {

// The front end over a terminal: log lines go to stdout (unless the
// command prints something else instead), message boxes to stderr as
// "CAPTION: text", and questions are answered by the command line's flags.
// It shows no file dialogs: the commands are given their paths.
class TerminalFrontEnd : public FrontEnd {
 public:
  explicit TerminalFrontEnd(bool print_log) : print_log_(print_log) {}

  // What the questions will answer.
  void AnswerQuestion(Question question, bool yes) { question_answers_[question] = yes; }

  const std::vector<std::vector<std::string>>& grid() const { return grid_; }

  void Log(const std::string& line) override;
  void Progress(int) override {}
  void Idle() override {}
  // A terminal cancels with a stop signal (Ctrl+C, a closed pipe, ...).
  bool CancelRequested() override { return CaughtStopSignal() != 0; }
  void SetPanelText(Panel, const std::string&) override {}
  void SetEnabled(Control, bool) override {}
  void SetGridRowCount(int rows) override;
  void SetGridCell(int column, int row, const std::string& text) override;
  void SelectGridRow(int) override {}
  using FrontEnd::Ask;
  bool Ask(Question question, const std::string& detail) override;
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  // A terminal shows no pictures: both print one line to stderr.
  void ShowPreview(const PreviewPicture& picture) override;
  void OpenWithDesktop(const std::string& path) override;

 private:
  bool print_log_;
  std::map<Question, bool> question_answers_;
  std::vector<std::vector<std::string>> grid_;
};

}  // namespace mirvane::cli
