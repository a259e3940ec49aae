#include "commands/Presentation.h"

#include "commands/GridText.h"
#include "commands/SourceFit.h"

namespace mirvane {

void EnableReplace(Window& window, bool enable) {
  window.SetEnabled(Control::ReplaceButton, enable);
  window.SetEnabled(Control::UseSpareCheckBox, enable);
}

void ShowAnalysisDone(Window& window, const Session& session) {
  const bool found = session.firmware.PicturesFound;
  const FirmwareState& state = session.firmware;
  for (int k = 0; k < state.PictureCount; ++k) {
    if (!session.old_copies[static_cast<size_t>(k)]) continue;
    window.SetGridCell(1, k + 1, KindCell(state.Pictures[static_cast<size_t>(k)], true));
    window.SetGridRowMuted(k + 1);
  }
  ShowReplaceReadiness(window, session, false);
  window.SetEnabled(Control::PictureGrid, found);
  window.SetEnabled(Control::OpenImageButton, found);
}

void ForgetAnalysis(Session& session, Window& window) {
  const std::string path = session.firmware.FirmwarePath;
  session.firmware = FirmwareState{};
  session.firmware.FirmwarePath = path;
  session.analysed.ForgetBytes();
  session.selected = 0;
  session.original.reset();
  session.old_copies = {};
  window.SetGridRowCount(2);
  for (int column = 0; column < kGridColumns; ++column) window.SetGridCell(column, 1, "");
  window.SetEnabled(Control::PictureGrid, false);
  EnableReplace(window, false);
  window.SetEnabled(Control::OpenImageButton, false);
}

void ShowSourceChosen(Window& window, const Session& session, const std::string& panel_text) {
  const bool jpeg = session.source.Kind == ReplacementSource::SourceKind::JpegPicture;
  window.SetEnabled(Control::ColorGroup, jpeg);
  window.SetEnabled(Control::OrientationGroup, jpeg);
  window.SetPanelText(Panel::Source, panel_text);
  // A ready-made stream of the wrong kind is refused now, with its reason,
  // not after the questions of "Replace Image".
  ShowReplaceReadiness(window, session, true);
}

void AnalysisPresenter::FirmwareOpened(const std::string& name) { window_.SetPanelText(Panel::Firmware, name); }

void AnalysisPresenter::SearchStarted() { window_.SetGridRowCount(2); }

void AnalysisPresenter::PictureFound(int row, const PictureRecord& record) {
  // The grid always has its first picture row; later ones are added.
  if (row > 1) window_.SetGridRowCount(row + 1);
  const auto cells = GridRow(row, record);
  for (int column = 0; column < kGridColumns; ++column)
    window_.SetGridCell(column, row, cells[static_cast<size_t>(column)]);
}

}  // namespace mirvane
