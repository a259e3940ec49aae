#include "commands/Presentation.h"

#include "commands/GridText.h"
#include "commands/SourceFit.h"

namespace mirvane {

void EnableReplace(FrontEnd& ui, bool enable) {
  ui.SetEnabled(Control::ReplaceButton, enable);
  ui.SetEnabled(Control::UseSpareCheckBox, enable);
}

void ShowAnalysisDone(FrontEnd& ui, const Session& session) {
  const bool found = session.firmware.PicturesFound;
  const FirmwareState& state = session.firmware;
  for (int k = 0; k < state.PictureCount; ++k) {
    if (!session.old_copies[static_cast<size_t>(k)]) continue;
    ui.SetGridCell(1, k + 1, KindCell(state.Pictures[static_cast<size_t>(k)], true));
    ui.SetGridRowMuted(k + 1);
  }
  ShowReplaceReadiness(ui, session, false);
  ui.SetEnabled(Control::PictureGrid, found);
  ui.SetEnabled(Control::OpenImageButton, found);
}

void ForgetAnalysis(Session& session, FrontEnd& ui) {
  const std::string path = session.firmware.FirmwarePath;
  session.firmware = FirmwareState{};
  session.firmware.FirmwarePath = path;
  session.analysed.ForgetBytes();
  session.selected = 0;
  session.original.reset();
  session.old_copies = {};
  ui.SetGridRowCount(2);
  for (int column = 0; column < kGridColumns; ++column) ui.SetGridCell(column, 1, "");
  ui.SetEnabled(Control::PictureGrid, false);
  EnableReplace(ui, false);
  ui.SetEnabled(Control::OpenImageButton, false);
}

void ShowSourceChosen(FrontEnd& ui, const Session& session, const std::string& panel_text) {
  const bool jpeg = session.source.Kind == ReplacementSource::SourceKind::JpegPicture;
  ui.SetEnabled(Control::ColorGroup, jpeg);
  ui.SetEnabled(Control::OrientationGroup, jpeg);
  ui.SetPanelText(Panel::Source, panel_text);
  // A ready-made stream of the wrong kind is refused now, with its reason,
  // not after the questions of "Replace Image".
  ShowReplaceReadiness(ui, session, true);
}

void AnalysisPresenter::FirmwareOpened(const std::string& name) { ui_.SetPanelText(Panel::Firmware, name); }

void AnalysisPresenter::SearchStarted() { ui_.SetGridRowCount(2); }

void AnalysisPresenter::PictureFound(int row, const PictureRecord& record) {
  // The grid always has its first picture row; later ones are added.
  if (row > 1) ui_.SetGridRowCount(row + 1);
  const auto cells = GridRow(row, record);
  for (int column = 0; column < kGridColumns; ++column)
    ui_.SetGridCell(column, row, cells[static_cast<size_t>(column)]);
}

}  // namespace mirvane
