#include "gui/TestWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "gui/LogView.h"

#include <QSettings>
#include <QTableWidget>

#include "support/FirmwareComposer.h"
#include "support/SyntheticStreams.h"

namespace mirvane::qt::test {

TestWindow::TestWindow(const QString& settings, const std::string& tools_dir)
    : settings_file(settings.isEmpty() ? QString::fromStdString(own.File("settings.ini")) : settings), t(tools_dir) {
  auto scripted = std::make_unique<ScriptedPrompter>();
  // Taken before the move below empties scripted.
  prompter = scripted.get();
  window = std::make_unique<MainWindow>(session, std::move(scripted),
                                        std::make_unique<QSettings>(settings_file, QSettings::IniFormat));
  window->show();
}

void TestWindow::Analyse(const QString& path) {
  StartAnalysis(path);
  WaitForThumbnails();
}

void TestWindow::StartAnalysis(const QString& path) {
  prompter->answers[Dialog::OpenFirmware].push_back(path);
  window->OpenFirmware();
}

bool TestWindow::WaitForThumbnails() {
  QElapsedTimer waited;
  waited.start();
  while (window->DecodingThumbnails() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return !window->DecodingThumbnails();
}

QString TestWindow::Cell(int row, int column) const {
  // A cell without an item gives null, read here as empty text.
  const QTableWidgetItem* item = Grid()->item(row, column);
  return item ? item->text() : QString();
}

QWidget* TestWindow::Control(const char* name) const {
  return window->findChild<QWidget*>(QLatin1String(name));
}

QTableWidget* TestWindow::Grid() const { return window->controls().grid; }

QStringList TestWindow::Log() const {
  QStringList lines;
  const LogView* log = window->controls().log;
  for (int k = 0; k < log->LineCount(); ++k) lines << log->Line(k);
  return lines;
}

QString TwoPictureFirmware(const mirvane::test::TempDir& dir, const std::string& name, bool swapped) {
  using namespace mirvane::test;
  FirmwareComposer fw(0x30000, 0x00);
  fw.FlashSignature();  // what tells a byte-swapped dump
  fw.PlaceMpeg2(0x1000, ReadTestData("small_176x144.m2v"), {.zero_fill = 2, .after = 0x5A});
  fw.PlaceMpeg4Chunk(0x10000, Mpeg4ChunkData(ReadTestData("pal_720x576.m4v")), false);
  // Swapping comes last and covers the whole image, so the signature and both pictures are swapped
  // together.
  return QString::fromStdString(dir.Write(name, swapped ? Swapped(fw.bytes()) : fw.bytes()));
}

QString DamagedPictureFirmware(const mirvane::test::TempDir& dir, const std::string& name) {
  using namespace mirvane::test;
  FirmwareComposer fw(0x30000, 0x00);
  fw.PlaceMpeg2(0x1000, ReadTestData("small_176x144.m2v"), {.zero_fill = 2, .after = 0x5A});
  fw.PlaceMpeg2(0x8000, SyntheticMpeg2(720, 576, 0x23, 3000), {.zero_fill = 2, .after = 0x5A});
  return QString::fromStdString(dir.Write(name, fw.bytes()));
}

}  // namespace mirvane::qt::test
