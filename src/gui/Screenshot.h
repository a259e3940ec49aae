#pragma once

#include <QString>

namespace mirvane::qt {

class MainWindow;

// Pictures of the window for the documentation, taken from the running
// program: opens the firmware as "Open Firmware file" does, saves the main
// window after the analysis as DIR/main-window.png, views the first MPEG-2
// picture and saves its preview window as DIR/preview.png, and the first
// MPEG-4 picture's as DIR/preview-mpeg4.png, then replaces the first picture
// of a copy of the firmware with a drawn 16:9 photo, fitted, and saves the
// result shown before writing as DIR/result-preview.png (cancelled there:
// nothing is written). The main window is taken once the list's thumbnails
// are decoded. Returns false, with the reason on stderr, when a picture
// could not be taken.
bool TakeScreenshots(MainWindow& window, const QString& firmware, const QString& dir);

}  // namespace mirvane::qt
