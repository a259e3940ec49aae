/*
 * Turns what the commands show and ask into lines of text, and keeps the grid's cells in memory
 * for the command to read through grid(). Questions never wait for input: Ask looks up the answer
 * stored earlier by AnswerQuestion, so answers must be set before the command runs.
 */
#include "cli/TerminalFrontEnd.h"

#include <iostream>

namespace mirvane::cli {
namespace {

// Message texts break lines with a carriage return; the terminal gets one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

void TerminalFrontEnd::Log(const std::string& line) {
  if (print_log_) std::cout << line << '\n';
}

void TerminalFrontEnd::SetGridRowCount(int rows) {
  // Only grows: a smaller count keeps the existing rows and their texts. Each new row gets five
  // empty cells, for columns 0 to 4.
  if (static_cast<int>(grid_.size()) < rows) grid_.resize(static_cast<size_t>(rows), std::vector<std::string>(5));
}

void TerminalFrontEnd::SetGridCell(int column, int row, const std::string& text) {
  // Row 3 needs four entries, since index 0 is the header row.
  if (row >= static_cast<int>(grid_.size())) SetGridRowCount(row + 1);
  grid_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
}

bool TerminalFrontEnd::Ask(Question question, const std::string& detail) {
  auto it = question_answers_.find(question);
  // A question without a stored answer counts as No.
  const bool yes = it != question_answers_.end() && it->second;
  std::cerr << TextOf(question).caption << ": " << OneLine(FullText(question, detail)) << " ["
            << (yes ? "Yes" : "No") << "]\n";
  return yes;
}

void TerminalFrontEnd::ShowMessage(const std::string& text, const std::string& caption, MessageIcon) {
  std::cerr << caption << ": " << OneLine(text) << '\n';
}

void TerminalFrontEnd::ShowPreview(const PreviewPicture& picture) {
  std::cerr << "Preview: " << picture.caption << '\n';
}

void TerminalFrontEnd::OpenWithDesktop(const std::string& path) {
  std::cerr << "Open with the desktop: " << path << '\n';
}

}  // namespace mirvane::cli
