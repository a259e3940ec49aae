#pragma once

#include <QString>

namespace mirvane::qt {

// The About box shown by a click on the status panel.
inline constexpr const char* kAboutCaption = "About";
QString AboutText();

}  // namespace mirvane::qt
