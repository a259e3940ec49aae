#include "commands/SourceFit.h"

#include "commands/Presentation.h"
#include "convert/CheckCustomStream.h"
#include "platform/IoError.h"
#include "platform/Paths.h"

namespace mirvane {
namespace {

// Must hold before Selected() is called, whose at() throws for an index outside the pictures.
bool HasSelection(const Session& session) {
  return session.firmware.PicturesFound && session.selected >= 0 &&
         session.selected < session.firmware.PictureCount;
}

}  // namespace

std::optional<std::string> SourceRefusal(const Session& session) {
  if (!session.image_opened || !HasSelection(session) ||
      session.source.Kind != ReplacementSource::SourceKind::CustomStream)
    return std::nullopt;
  try {
    const StreamCheck check = CheckCustomStream(session.source.Path, session.Selected().Kind);
    if (check.stream) return std::nullopt;
    return check.error;
  } catch (const IoError& e) {
    // An unreadable file becomes a refusal like any other, so moving the selection does not fail
    // because of it.
    return e.what();
  }
}

void ShowReplaceReadiness(FrontEnd& ui, const Session& session, bool log_refusal) {
  const std::optional<std::string> refusal = SourceRefusal(session);
  if (refusal && log_refusal)
    ui.Log("ERROR! " + BaseName(session.source.Path) + " cannot replace picture #" +
               std::to_string(session.selected + 1) + ": " + *refusal);
  EnableReplace(ui, session.image_opened && session.firmware.PicturesFound && !refusal);
}

void SelectPicture(Session& session, FrontEnd& ui, int index) {
  if (index < 0) return;
  const bool had_selection = HasSelection(session);
  const StreamKind before = had_selection ? session.Selected().Kind : StreamKind::Mpeg2;
  session.selected = index;
  if (!HasSelection(session)) return;
  ShowReplaceReadiness(ui, session, !had_selection || session.Selected().Kind != before);
}

void ForgetReplacement(Session& session, FrontEnd& ui) {
  session.source = ReplacementSource{};
  session.image_opened = false;
  ui.SetPanelText(Panel::Source, "");
  ui.SetEnabled(Control::ColorGroup, false);
  ui.SetEnabled(Control::OrientationGroup, false);
  EnableReplace(ui, false);
}

}  // namespace mirvane
