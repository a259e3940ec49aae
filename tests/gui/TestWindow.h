#pragma once

#include <memory>
#include <string>

#include "gui/MainWindow.h"
#include "gui/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "support/TestSession.h"

class QAbstractButton;
class QTableWidget;

namespace mirvane::qt::test {

// The main window as the program makes it, with the build directory (or
// `tools_dir`) as its AppDir, a private work directory, and scripted answers. Its settings live
// in `settings_file` (a program run that ends with the window), by default a
// file of its own: never the user's settings.
struct TestWindow {
  explicit TestWindow(const QString& settings_file = {}, const std::string& tools_dir = MIRVANE_BUILD_DIR);

  // Answers "Open Firmware file" with `path` and runs it, then lets the
  // window's events run until the list's thumbnails are decoded.
  void Analyse(const QString& path);
  // The analysis alone: the thumbnails are still being decoded after it.
  void StartAnalysis(const QString& path);
  // Runs the window's events until no thumbnail is being decoded (20 s at
  // most); false when one still is.
  bool WaitForThumbnails();
  // The picture grid's cell (row from 0, without the header).
  QString Cell(int row, int column) const;
  QWidget* Control(const char* name) const;
  QTableWidget* Grid() const;
  QStringList Log() const;

  mirvane::test::TempDir own;  // the default settings file's folder
  QString settings_file;
  mirvane::test::TestSession t;
  Session& session = t.session;
  FirmwareState& state = session.firmware;
  ScriptedPrompter* prompter;  // owned by the window
  std::unique_ptr<MainWindow> window;
};

// A flash image holding the 176x144 MPEG-2 picture at 0x1000 and the PAL
// MPEG-4 chunk at 0x10000, both made by the real encoders; written to
// `name` in `dir`, byte-swapped when asked.
QString TwoPictureFirmware(const mirvane::test::TempDir& dir, const std::string& name, bool swapped = false);

// The 176x144 MPEG-2 picture at 0x1000 and, at 0x8000, a 720x576 one whose
// headers are whole but whose picture is not there: no decoder shows it.
QString DamagedPictureFirmware(const mirvane::test::TempDir& dir, const std::string& name);

}  // namespace mirvane::qt::test
