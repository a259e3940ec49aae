#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "gui/Prompter.h"

namespace mirvane::qt::test {

// Answers the window's dialogs and questions from a script and records what
// was asked: a dialog without a scripted answer is cancelled, a question
// without one is answered No. Nothing modal ever runs.
class ScriptedPrompter : public Prompter {
 public:
  struct Shown {
    Dialog dialog;
    QStringList filters;
    QString start;
  };
  struct Message {
    QString text;
    QString caption;
    MessageIcon icon;
  };

  std::map<Dialog, std::deque<QString>> answers;
  std::map<QString, bool> yes_to;  // by caption
  std::set<QString> cancel_at;     // questions with a Cancel button backed out of, by caption
  // Runs inside every dialog before it is answered, as a user's clicks
  // would while the dialog is up.
  std::function<void()> while_dialog_open;

  std::vector<Shown> dialogs;
  std::vector<QString> questions;  // captions
  std::vector<QString> question_texts;
  std::vector<bool> question_defaults;  // true: Yes is the default button
  std::vector<Message> messages;
  // The results shown before writing, and what they are answered: Write
  // unless cancel_result (the window shows them unless its setting is off).
  struct Result {
    QImage picture;
    QImage photo;
    QString summary;
  };
  std::vector<Result> results;
  bool cancel_result = false;
  std::vector<QString> opened;     // handed to the desktop
  bool desktop_has_player = true;  // what handing a file to the desktop answers
  int abouts = 0;                  // About boxes shown (also in `messages`)
  // A question asked without waiting is recorded at once; with
  // hold_later_answers its scripted answer is given only when the test runs
  // it from held_answers, as a user who takes their time.
  bool hold_later_answers = false;
  std::vector<std::function<void()>> held_answers;

  std::optional<QString> OpenFile(Dialog dialog, const QStringList& filters, const QString& start) override;
  std::optional<QString> SaveFile(Dialog dialog, const QStringList& filters, const QString& start) override;
  bool AskYesNo(const QString& text, const QString& caption, bool default_yes) override;
  // Cancel where cancel_at holds the caption, else as AskYesNo.
  mirvane::Answer AskYesNoCancel(const QString& text, const QString& caption, bool default_yes) override;
  void AskYesNoLater(const QString& text, const QString& caption, bool default_yes,
                     std::function<void(bool)> answered) override;
  bool ConfirmResult(const QImage& result, const QImage& photo, const QString& summary) override {
    results.push_back({result, photo, summary});
    return !cancel_result;
  }
  void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
  void ShowAbout(const QString& text, const QString& caption) override;
  bool OpenWithDesktop(const QString& path) override {
    opened.push_back(path);
    return desktop_has_player;
  }

 private:
  std::optional<QString> Answer(Dialog dialog, const QStringList& filters, const QString& start);
};

}  // namespace mirvane::qt::test
