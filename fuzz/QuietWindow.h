#pragma once

// The window of the fuzz targets: it answers every question No, cancels every
// dialog, and traps on calls no input may cause.

#include <cstddef>
#include <string>

#include "app/WindowOps.h"

namespace mirvane::fuzz {

class QuietWindow : public WindowOps {
 public:
  void AppendLog(const std::string& line) override { log_bytes += line.size(); }
  void SetPanelText(Panel, const std::string&) override {}
  void SetEnabled(Control, bool) override {}
  void SetGridRowCount(int rows) override {
    if (rows > 17) __builtin_trap();  // the grid never passes 16 picture rows
  }
  void SetGridCell(int, int, const std::string&) override {}
  bool IsChecked(Choice) override { return false; }
  void SetProgress(int percent) override {
    if (percent < 0 || percent > 100) __builtin_trap();
  }
  void ProcessEvents() override {}
  void RepaintNow() override {}
  std::optional<std::string> ShowOpenDialog(Dialog, const std::string&) override { return std::nullopt; }
  std::optional<std::string> ShowSaveDialog(Dialog, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void ShowMessage(const std::string&, const std::string&, MessageIcon) override { ++messages; }

  size_t log_bytes = 0;
  int messages = 0;
};

}  // namespace mirvane::fuzz
