#pragma once

#include <optional>
#include <string>

#include "commands/Session.h"
#include "commands/FrontEnd.h"

namespace mirvane {

// Why the chosen replacement cannot replace the selected picture, or nothing
// when it can or there is nothing to judge (no replacement chosen, no
// pictures). A JPEG is converted for any picture; a ready-made stream must
// be a complete stream of the selected picture's kind (CheckCustomStream),
// so that a wrong file is refused before any question is asked.
std::optional<std::string> SourceRefusal(const Session& session);

// "Replace Image" and "Use Spare space" as the session now stands: on when a
// replacement is chosen, pictures were found and the replacement suits the
// selected picture. With `log_refusal`, a refusal puts its reason in the log.
void ShowReplaceReadiness(FrontEnd& ui, const Session& session, bool log_refusal);

// Picture `index` (from 0) selected by the user. When the replacement stops
// suiting the selection, or starts to, "Replace Image" follows; the reason
// is logged when the selection moves to a picture of another kind, so that
// moving among pictures of one kind repeats nothing.
void SelectPicture(Session& session, FrontEnd& ui, int index);

// Forgets the chosen replacement (another firmware was opened): the source
// panel is emptied and the options and "Replace Image" are off until a new
// one is chosen.
void ForgetReplacement(Session& session, FrontEnd& ui);

}  // namespace mirvane
