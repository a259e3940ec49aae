#pragma once

#include <QString>

namespace mirvane::qt {

class MainWindow;

// Pictures of the window for the documentation, taken from the running
// program: opens the firmware as "Open Firmware file" does, saves the main
// window after the analysis as DIR/main-window.png, views the first MPEG-2
// picture and saves its preview window as DIR/preview.png, and the first
// MPEG-4 picture's as DIR/preview-mpeg4.png. Returns false, with the reason
// on stderr, when a picture could not be taken.
bool TakeScreenshots(MainWindow& window, const QString& firmware, const QString& dir);

}  // namespace mirvane::qt
