#pragma once

#include <QPointer>
#include <QWidget>

#include "gui/Prompter.h"

namespace mirvane::qt {

// The real dialogs and message boxes, modal to their owner window, and the
// desktop's opener (OpenWithDesktopProgram). Each file dialog is titled by
// what it does (DialogTitle).
class ModalPrompter : public Prompter {
 public:
  explicit ModalPrompter(QWidget* owner) : owner_(owner) {}

  std::optional<QString> OpenFile(Dialog dialog, const QStringList& filters,
                                  const QString& start) override;
  std::optional<QString> SaveFile(Dialog dialog, const QStringList& filters,
                                  const QString& start) override;
  bool AskYesNo(const QString& text, const QString& caption, bool default_yes) override;
  Answer AskYesNoCancel(const QString& text, const QString& caption, bool default_yes) override;
  void AskYesNoLater(const QString& text, const QString& caption, bool default_yes,
                     std::function<void(bool)> answered) override;
  bool ConfirmResult(const QImage& result, const QImage& photo, const QString& summary) override;
  void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
  void ShowAbout(const QString& text, const QString& caption) override;
  bool OpenWithDesktop(const QString& path) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace mirvane::qt
