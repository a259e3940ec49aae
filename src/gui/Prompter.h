#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QString>
#include <QStringList>

#include "commands/FrontEnd.h"

namespace mirvane::qt {

// Where the window reaches past itself: its modal file dialogs, questions and
// message boxes, and the desktop's program for a file. The window goes through
// this seam only, so that tests answer from a script instead of running modal
// loops or starting players.
class Prompter {
 public:
  virtual ~Prompter() = default;

  // `filters` are Qt name filters; `start` is the file or directory the
  // dialog opens at. Nothing when the user cancelled.
  virtual std::optional<QString> OpenFile(Dialog dialog, const QStringList& filters,
                                          const QString& start) = 0;
  virtual std::optional<QString> SaveFile(Dialog dialog, const QStringList& filters,
                                          const QString& start) = 0;
  // Yes and No buttons, no icon; true for Yes. `default_yes` picks the
  // button that Enter presses.
  virtual bool AskYesNo(const QString& text, const QString& caption, bool default_yes) = 0;
  // Yes, No and Cancel buttons, no icon; Escape and the close button are
  // Cancel.
  virtual Answer AskYesNoCancel(const QString& text, const QString& caption, bool default_yes) = 0;
  // The same question without waiting for it: `answered` runs with the
  // answer once the user gives one, and the caller's work goes on meanwhile.
  virtual void AskYesNoLater(const QString& text, const QString& caption, bool default_yes,
                             std::function<void(bool)> answered) = 0;
  // The result of a replacement before it is written (ResultDialog): the
  // new picture at the TV's shape, the photo (null for none), the summary
  // line; true for Write, false for Cancel, Escape or the close button.
  virtual bool ConfirmResult(const QImage& result, const QImage& photo, const QString& summary) = 0;
  // An OK button.
  virtual void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) = 0;
  // The About box: `text` (plain lines; a web address in it opens in the
  // browser) beside the program's icon, an OK button.
  virtual void ShowAbout(const QString& text, const QString& caption) = 0;
  // Hands the file (or a web address) to the desktop's registered program
  // without waiting for it to end; false when the desktop has no program for
  // it (or it could not start).
  virtual bool OpenWithDesktop(const QString& path) = 0;
};

}  // namespace mirvane::qt
