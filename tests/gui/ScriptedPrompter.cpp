/*
 * Stands in for the user: a call is recorded first, then answered from what the test has set up.
 * Both file dialogs go through Answer, which uses up one queued path per call. The three kinds of
 * question go through AskYesNo, whose answers are looked up by caption and stay in place, so a
 * repeated question gets the same reply.
 */
#include "gui/ScriptedPrompter.h"

namespace mirvane::qt::test {

std::optional<QString> ScriptedPrompter::Answer(Dialog dialog, const QStringList& filters, const QString& start) {
  dialogs.push_back({dialog, filters, start});
  if (while_dialog_open) while_dialog_open();
  // Looked up only after the callback, which may therefore still queue the path for this very
  // dialog.
  auto& queue = answers[dialog];
  if (queue.empty()) return std::nullopt;
  QString path = queue.front();
  queue.pop_front();
  return path;
}

std::optional<QString> ScriptedPrompter::OpenFile(Dialog dialog, const QStringList& filters, const QString& start) {
  return Answer(dialog, filters, start);
}

std::optional<QString> ScriptedPrompter::SaveFile(Dialog dialog, const QStringList& filters, const QString& start) {
  return Answer(dialog, filters, start);
}

bool ScriptedPrompter::AskYesNo(const QString& text, const QString& caption, bool default_yes) {
  questions.push_back(caption);
  question_texts.push_back(text);
  question_defaults.push_back(default_yes);
  auto it = yes_to.find(caption);
  return it != yes_to.end() && it->second;
}

mirvane::Answer ScriptedPrompter::AskYesNoCancel(const QString& text, const QString& caption, bool default_yes) {
  const bool yes = AskYesNo(text, caption, default_yes);
  // Cancel wins even when yes_to holds true for the caption.
  if (cancel_at.count(caption) != 0) return mirvane::Answer::Cancel;
  return yes ? mirvane::Answer::Yes : mirvane::Answer::No;
}

void ScriptedPrompter::AskYesNoLater(const QString& text, const QString& caption, bool default_yes,
                                     std::function<void(bool)> answered) {
  const bool yes = AskYesNo(text, caption, default_yes);
  if (hold_later_answers) {
    // The reply is fixed when the question is asked; changing yes_to before the held call runs has
    // no effect on it.
    held_answers.push_back([answered = std::move(answered), yes] { answered(yes); });
    return;
  }
  answered(yes);
}

void ScriptedPrompter::ShowAbout(const QString& text, const QString& caption) {
  messages.push_back({text, caption, MessageIcon::Information});
  ++abouts;
}

void ScriptedPrompter::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
  messages.push_back({text, caption, icon});
}

}  // namespace mirvane::qt::test
