#pragma once

#include <QString>

namespace mirvane::qt {

// The About box shown by a click on the status panel and by Help > About:
// plain lines, the version being the project's, the home page last.
inline constexpr const char* kAboutCaption = "About";
QString AboutText();

}  // namespace mirvane::qt
