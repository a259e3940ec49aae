/*
 * Answers from the scripts a test sets up beforehand, and notes what was asked before it looks for
 * a reply, so a cancelled dialog is recorded too. Open and save dialogs draw paths from the same
 * queue per dialog, each path used once.
 */
#include "support/RecordingFrontEnd.h"

namespace mirvane::test {

std::string RecordingFrontEnd::Row(int row) const {
  // Unset cells still get their separator, so an empty row reads as four TABs.
  std::string out;
  for (int column = 0; column < 5; ++column) {
    auto it = cells.find({column, row});
    if (column > 0) out += '\t';
    if (it != cells.end()) out += it->second;
  }
  return out;
}

std::optional<std::string> RecordingFrontEnd::ShowOpenDialog(Dialog dialog, const std::string& filter) {
  dialogs_shown[dialog] = {filter, ""};
  auto& queue = dialog_answers[dialog];
  if (queue.empty()) return std::nullopt;
  std::string path = queue.front();
  queue.pop_front();
  return path;
}

std::optional<std::string> RecordingFrontEnd::ShowSaveDialog(Dialog dialog, const std::string& filter,
                                                           const std::string& default_name) {
  dialogs_shown[dialog] = {filter, default_name};
  auto& queue = dialog_answers[dialog];
  if (queue.empty()) return std::nullopt;
  std::string path = queue.front();
  queue.pop_front();
  return path;
}

bool RecordingFrontEnd::Ask(Question question, const std::string& detail) {
  questions.push_back({FullText(question, detail), TextOf(question).caption, DefaultsToYes(question)});
  auto it = answers.find(question);
  return it != answers.end() && it->second;
}

Answer RecordingFrontEnd::AskOrCancel(Question question) {
  // Asked first so that a cancelled question is recorded as well; cancel then wins even over a
  // scripted Yes.
  const bool yes = Ask(question);
  if (cancel.count(question) != 0) return Answer::Cancel;
  return yes ? Answer::Yes : Answer::No;
}

}  // namespace mirvane::test
