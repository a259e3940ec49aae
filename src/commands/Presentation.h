#pragma once

#include <string>

#include "commands/Session.h"
#include "commands/FrontEnd.h"
#include "firmware/AnalysisListener.h"

namespace mirvane {

// The enabling rules of the workflow, in one place.

// The only place that changes "Replace Image" and "Use Spare space".
void EnableReplace(FrontEnd& ui, bool enable);

// After a completed analysis: the grid and "Open Image file" follow whether
// pictures were found, "Replace Image" whether a source is also chosen and
// suits the selected picture (ShowReplaceReadiness).
void ShowAnalysisDone(FrontEnd& ui, const Session& session);

// After a failed or cancelled analysis: the table no longer describes the
// file now named by FirmwarePath, so the state is emptied (no pictures, no
// unoccupied area), the grid cleared, and nothing that acts on it stays
// enabled.
void ForgetAnalysis(Session& session, FrontEnd& ui);

// After a replacement source was accepted: the colour and orientation options
// apply to a JPEG only; a ready-made stream that does not suit the selected
// picture leaves "Replace Image" off and says why in the log.
void ShowSourceChosen(FrontEnd& ui, const Session& session, const std::string& panel_text);

// Presents what the analysis reports: log, progress and idle moments go to
// the front end, the firmware's name to its panel and each picture to its grid
// row.
class AnalysisPresenter : public AnalysisListener {
 public:
  explicit AnalysisPresenter(FrontEnd& ui) : ui_(ui) {}

  void Log(const std::string& line) override { ui_.Log(line); }
  void Progress(int percent) override { ui_.Progress(percent); }
  void Idle() override { ui_.Idle(); }
  bool CancelRequested() override { return ui_.CancelRequested(); }
  void FirmwareOpened(const std::string& name) override;
  void SearchStarted() override;
  void PictureFound(int row, const PictureRecord& record) override;

 private:
  FrontEnd& ui_;
};

// Presents the analysis like any other, but never asks it to stop: the
// analysis after a write, whose file is already written.
class UncancelledPresenter : public AnalysisPresenter {
 public:
  using AnalysisPresenter::AnalysisPresenter;
  bool CancelRequested() override { return false; }
};

}  // namespace mirvane
