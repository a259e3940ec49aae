// The main window through the workflow: every event runs its command on the
// real widgets, the enabling rules hold, one command runs at a time, errors
// reach an error box, previews open, and closing removes the work files.

#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/WorkDir.h"
#include "gui/ElidedPanel.h"
#include "gui/MainControls.h"
#include "gui/PreviewWindow.h"
#include "gui/TestWindow.h"
#include "gui/ThumbnailCell.h"
#include "support/FirmwareComposer.h"
#include "support/SyntheticStreams.h"

using mirvane::Dialog;
using mirvane::FileExists;
using mirvane::MessageIcon;
using mirvane::PictureShape;
using mirvane::qt::ReadReplaceOptions;
using mirvane::StreamKind;
using mirvane::JoinPath;
using mirvane::qt::PreviewWindow;
using mirvane::qt::test::TestWindow;
using mirvane::qt::test::TwoPictureFirmware;
namespace work_file = mirvane::work_file;

namespace {

QString TestData(const char* name) { return QStringLiteral(MIRVANE_TEST_DATA "/") + QLatin1String(name); }

// The enabled states the rules decide, by control name.
std::map<QString, bool> Enabled(const TestWindow& t) {
  std::map<QString, bool> states;
  for (const char* name : {"OpenFirmwareButton", "PictureGrid", "OpenImageButton", "ReplaceButton", "UseSpareCheckBox", "ColorGroup", "OrientationGroup"})
    states[QLatin1String(name)] = t.Control(name)->isEnabled();
  return states;
}

// Whether the window shows that it would take `urls` as they are dragged in.
bool DragEnterAccepted(TestWindow& t, QMimeData& data) {
  QDragEnterEvent enter(t.window->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.ignore();
  QCoreApplication::sendEvent(t.window.get(), &enter);
  return enter.isAccepted();
}

// Drags `urls` over the window and drops them there, as the desktop would;
// true when the window took them. The command runs from the event loop.
bool Drop(TestWindow& t, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  if (!DragEnterAccepted(t, data)) return false;
  const QPointF at = QPointF(t.window->rect().center());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.ignore();
  QCoreApplication::sendEvent(t.window.get(), &drop);
  QCoreApplication::processEvents();
  return drop.isAccepted();
}

QStringList RecentPaths(const TestWindow& t) {
  QStringList paths;
  for (QAction* entry : t.window->controls().recent_menu->actions()) paths << entry->data().toString();
  return paths;
}

QMenu* OpenPopup(TestWindow& t, int row) {
  QTableWidget* grid = t.Grid();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
  emit grid->customContextMenuRequested(grid->visualRect(grid->model()->index(row, 1)).center());
  return t.window->controls().popup;
}

}  // namespace

class WorkflowTest : public QObject {
  Q_OBJECT

  mirvane::test::TempDir files;

 private slots:
  void analysisFillsTheGridAndEnablesIt() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    QCOMPARE(t.state.PictureCount, 2);
    QCOMPARE(t.Grid()->rowCount(), 2);
    QCOMPARE(t.Cell(0, 0), QStringLiteral("1"));
    QCOMPARE(t.Cell(0, 1), QStringLiteral("MPEG2 Video  176x 144, 25.00 fps"));
    QCOMPARE(t.Cell(0, 2), QStringLiteral("0x00001000"));
    QVERIFY(t.Cell(1, 1).startsWith(QStringLiteral("MPEG4 Video  720x 576")));
    QCOMPARE(t.window->controls().firmware_panel->text(), QStringLiteral("fw.bin"));
    QCOMPARE(t.window->controls().progress->value(), 100);
    QVERIFY(t.Log().contains(QStringLiteral("Search complete!")));
    const std::map<QString, bool> expected{{"OpenFirmwareButton", true},   {"PictureGrid", true}, {"OpenImageButton", true},
                                           {"ReplaceButton", false},  {"UseSpareCheckBox", false},  {"ColorGroup", false},
                                           {"OrientationGroup", false}};
    QCOMPARE(Enabled(t), expected);
    QCOMPARE(t.prompter->dialogs.front().filters,
             (QStringList{"All supported files (*.bin, *.rom, *.img) (*.bin *.rom *.img *.BIN *.ROM *.IMG)",
                          "Flash binary file (*.bin, *.rom) (*.bin *.rom *.BIN *.ROM)",
                          "Image file (*.img) (*.img *.IMG)", "All files (*)"}));
  }

  // A second analysis that finds nothing leaves the grid and "Open Image
  // file" disabled, whatever the first one found.
  void analysisWithoutPicturesDisablesTheGrid() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    t.Analyse(QString::fromStdString(files.Write("empty.bin", std::vector<uint8_t>(0x1000, 0x11))));
    QVERIFY(!t.Grid()->isEnabled());
    QVERIFY(!t.Control("OpenImageButton")->isEnabled());
    QCOMPARE(t.Grid()->rowCount(), 1);
    QVERIFY(t.Log().contains(QStringLiteral("Sorry, no pictures found...")));
  }

  void acceptedSourceEnablesReplaceAtOnce_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("jpeg");
    QTest::newRow("JPEG picture") << TestData("photo_640x480.jpg") << true;
    QTest::newRow("ready-made stream") << TestData("small_176x144.m2v") << false;
  }
  void acceptedSourceEnablesReplaceAtOnce() {
    QFETCH(QString, source);
    QFETCH(bool, jpeg);
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    t.prompter->answers[Dialog::OpenImage].push_back(source);
    QTest::mouseClick(t.Control("OpenImageButton"), Qt::LeftButton);
    QVERIFY(t.session.image_opened);
    QVERIFY(t.Control("ReplaceButton")->isEnabled());
    QVERIFY(t.Control("UseSpareCheckBox")->isEnabled());
    QCOMPARE(t.Control("ColorGroup")->isEnabled(), jpeg);
    QCOMPARE(t.Control("OrientationGroup")->isEnabled(), jpeg);
    QCOMPARE(t.Control("ShapeGroup")->isEnabled(), jpeg);
    QVERIFY(t.window->controls().source_panel->text().endsWith(QFileInfo(source).fileName()));
  }

  // The JPEG's groups follow the latest accepted file.
  void readyMadeStreamAfterJpegDisablesTheGroups() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    t.prompter->answers[Dialog::OpenImage] = {TestData("photo_640x480.jpg"), TestData("small_176x144.m2v")};
    t.window->ChooseReplacement();
    QVERIFY(t.Control("ColorGroup")->isEnabled());
    t.window->ChooseReplacement();
    QVERIFY(!t.Control("ColorGroup")->isEnabled());
    QVERIFY(!t.Control("OrientationGroup")->isEnabled());
    QVERIFY(!t.Control("ShapeGroup")->isEnabled());
    QVERIFY(t.Control("ReplaceButton")->isEnabled());
  }

  // The shape starts as Stretch; the one chosen is the conversion's and the
  // next run's.
  void shapeChoiceIsUsedAndOutlivesARestart() {
    mirvane::test::TempDir home;
    const QString settings = QString::fromStdString(home.File("settings.ini"));
    {
      TestWindow run(settings);
      QCOMPARE(ReadReplaceOptions(run.window->controls()).conversion.shape, PictureShape::Stretch);
      run.Analyse(TwoPictureFirmware(files, "fw.bin"));
      run.prompter->answers[Dialog::OpenImage].push_back(TestData("photo_640x480.jpg"));
      run.window->ChooseReplacement();
      QVERIFY(run.Control("ShapeGroup")->isEnabled());
      static_cast<QAbstractButton*>(run.Control("ShapeFillButton"))->click();
      QCOMPARE(ReadReplaceOptions(run.window->controls()).conversion.shape, PictureShape::Fill);
      QVERIFY(run.window->close());
    }
    TestWindow t(settings);
    QVERIFY(static_cast<QAbstractButton*>(t.Control("ShapeFillButton"))->isChecked());
    QCOMPARE(ReadReplaceOptions(t.window->controls()).conversion.shape, PictureShape::Fill);
  }

  // A replacement shows its result before writing: Cancel there leaves the
  // firmware byte for byte as it was; Write writes it, and the list's
  // thumbnail follows.
  void replacementCancelledAtTheResultWritesNothing_data() {
    QTest::addColumn<bool>("move");
    QTest::newRow("in place") << false;
    QTest::newRow("moved") << true;
  }
  void replacementCancelledAtTheResultWritesNothing() {
    QFETCH(bool, move);
    TestWindow t;
    const std::string path = files.Write(move ? "moved.bin" : "inplace.bin",
                                         mirvane::ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin"));
    const std::vector<uint8_t> before = mirvane::ReadWholeFile(path);
    t.Analyse(QString::fromStdString(path));
    const QImage thumbnail_before =
        t.Grid()->item(0, mirvane::qt::kThumbnailColumn)->data(mirvane::qt::kThumbnailRole).value<QPixmap>().toImage();
    QVERIFY(!thumbnail_before.isNull());
    t.prompter->answers[Dialog::OpenImage].push_back(TestData("photo_640x480.jpg"));
    QTest::mouseClick(t.Control("OpenImageButton"), Qt::LeftButton);
    t.prompter->yes_to[QStringLiteral("Move picture?")] = move;
    t.prompter->cancel_result = true;
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);

    QCOMPARE(mirvane::ReadWholeFile(path), before);
    QVERIFY(!FileExists(path + ".orig"));
    QCOMPARE(t.Log().back(), QStringLiteral("Cancelled."));
    QVERIFY(!t.Log().contains(QStringLiteral("Replacing the picture...")));
    QVERIFY(t.prompter->messages.empty());
    QCOMPARE(t.window->controls().status_text->text(), QStringLiteral("Cancelled."));
    QCOMPARE(t.prompter->results.size(), size_t{1});
    const auto& shown = t.prompter->results.front();
    QCOMPARE(shown.picture.size(), QSize(768, 576));  // the PAL 4:3 picture as the TV shows it
    QCOMPARE(shown.photo.size(), QSize(640, 480));
    QVERIFY2(shown.summary.endsWith(move ? QStringLiteral(" bytes of the room; moved into unoccupied flash")
                                         : QStringLiteral(" bytes of the room; in place")),
             qPrintable(shown.summary));
    QVERIFY(!t.window->busy());

    t.prompter->cancel_result = false;
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);
    QCOMPARE(t.prompter->results.size(), size_t{2});
    QCOMPARE(t.prompter->messages.size(), size_t{1});
    QCOMPARE(t.prompter->messages.front().caption, QStringLiteral("Completed!"));
    QVERIFY(mirvane::ReadWholeFile(path) != before);
    QVERIFY(t.WaitForThumbnails());
    const QImage thumbnail_after = t.Grid()
                                       ->item(t.session.selected, mirvane::qt::kThumbnailColumn)
                                       ->data(mirvane::qt::kThumbnailRole)
                                       .value<QPixmap>()
                                       .toImage();
    QVERIFY(!thumbnail_after.isNull());
    QVERIFY(thumbnail_after != thumbnail_before);
  }

  // "Show the result before writing" is on at first, kept between runs, and
  // off writes without showing anything.
  void resultSettingOutlivesARestart() {
    mirvane::test::TempDir home;
    const QString settings = QString::fromStdString(home.File("settings.ini"));
    {
      TestWindow run(settings);
      QVERIFY(run.window->controls().show_result_action->isChecked());
      QVERIFY(ReadReplaceOptions(run.window->controls()).show_result);
      run.window->controls().show_result_action->trigger();
      QVERIFY(!ReadReplaceOptions(run.window->controls()).show_result);
      QVERIFY(run.window->close());
    }
    TestWindow t(settings);
    QVERIFY(!t.window->controls().show_result_action->isChecked());
    const std::string path = files.Write("off.bin", mirvane::ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin"));
    t.Analyse(QString::fromStdString(path));
    t.prompter->answers[Dialog::OpenImage].push_back(TestData("pal_720x576.m2v"));
    QTest::mouseClick(t.Control("OpenImageButton"), Qt::LeftButton);
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);
    QVERIFY(t.prompter->results.empty());
    QCOMPARE(t.prompter->messages.size(), size_t{1});
    QCOMPARE(t.prompter->messages.front().caption, QStringLiteral("Completed!"));
  }

  // Opening the firmware again rebuilds the list: every row gets its
  // thumbnail (and a damaged one its placeholder's tooltip) once more.
  void openingTheSameFirmwareAgainShowsEveryThumbnail() {
    TestWindow t;
    const QString path = mirvane::qt::test::DamagedPictureFirmware(files, "again.bin");
    for (int time = 0; time < 2; ++time) {
      t.Analyse(path);
      QCOMPARE(t.Grid()->rowCount(), 2);
      for (int row = 0; row < t.Grid()->rowCount(); ++row)
        QVERIFY2(!t.Grid()->item(row, mirvane::qt::kThumbnailColumn)->data(mirvane::qt::kThumbnailRole).isNull(),
                 qPrintable(QStringLiteral("opening %1, row %2").arg(time + 1).arg(row + 1)));
      QCOMPARE(t.Grid()->item(1, mirvane::qt::kThumbnailColumn)->toolTip(),
               QStringLiteral("This picture could not be decoded."));
    }
  }

  // A picture the decoder cannot show gets a plain grey placeholder and says
  // so in its tooltip; the others their pictures; the texts stay.
  void damagedPictureGetsAPlaceholder() {
    TestWindow t;
    t.Analyse(mirvane::qt::test::DamagedPictureFirmware(files, "damaged.bin"));
    QCOMPARE(t.Grid()->rowCount(), 2);
    QCOMPARE(t.Cell(1, 1), QStringLiteral("MPEG2 Video  720x 576, 25.00 fps"));
    const auto colours = [&](int row) {
      const QImage image =
          t.Grid()->item(row, mirvane::qt::kThumbnailColumn)->data(mirvane::qt::kThumbnailRole).value<QPixmap>().toImage();
      QSet<QRgb> seen;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
      return seen.size();
    };
    QVERIFY(colours(0) > 20);
    QCOMPARE(colours(1), 1);
    QCOMPARE(t.Grid()->item(1, mirvane::qt::kThumbnailColumn)->toolTip(),
             QStringLiteral("This picture could not be decoded."));
    QVERIFY(t.Grid()->item(0, mirvane::qt::kThumbnailColumn)->toolTip().isEmpty());
    QVERIFY(t.prompter->messages.empty());
  }

  void popupOffersEveryItemForBothKinds_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("save_tga");
    QTest::newRow("MPEG-2 row") << 0 << true;
    QTest::newRow("MPEG-4 row") << 1 << true;
  }
  void popupOffersEveryItemForBothKinds() {
    QFETCH(int, row);
    QFETCH(bool, save_tga);
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    QMenu* popup = OpenPopup(t, row);
    QCOMPARE(t.session.selected, row);
    QVERIFY(popup->isVisible());
    QCOMPARE(t.window->controls().save_picture->isEnabled(), save_tga);
    QVERIFY(t.window->controls().view->isEnabled());
    QVERIFY(t.window->controls().save_video->isEnabled());
    popup->close();
  }

  // A later analysis that lists fewer pictures never leaves the selection on
  // a picture of the earlier one: the highlighted row is the selected picture.
  void selectionFollowsAShorterTable() {
    TestWindow t;
    t.Analyse(QString::fromStdString(files.Write("demo.bin", mirvane::ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin"))));
    QCOMPARE(t.state.PictureCount, 3);
    t.window->SelectRow(2);
    QCOMPARE(t.session.selected, 2);
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    QVERIFY(t.Grid()->currentRow() >= 0);
    QCOMPARE(t.session.selected, t.Grid()->currentRow());
    QVERIFY(t.session.selected < t.state.PictureCount);
  }

  void cancelledFirmwareDialogChangesNothing() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    t.window->SelectRow(1);
    const auto enabled = Enabled(t);
    const QStringList log = t.Log();
    const QString cell = t.Cell(1, 1);
    t.window->OpenFirmware();  // no answer: cancelled
    QCOMPARE(t.prompter->dialogs.size(), size_t{2});
    QCOMPARE(Enabled(t), enabled);
    QCOMPARE(t.Log(), log);
    QCOMPARE(t.Cell(1, 1), cell);
    QCOMPARE(t.session.selected, 1);
    QCOMPARE(t.window->controls().firmware_panel->text(), QStringLiteral("fw.bin"));
  }

  void cancelledFirstDialogKeepsOpenImageDisabled() {
    TestWindow t;
    t.window->OpenFirmware();
    QVERIFY(!t.Control("OpenImageButton")->isEnabled());
    QVERIFY(!t.Control("PictureGrid")->isEnabled());
  }

  // While a command waits in its dialog (or lets events run), clicks on the
  // main window start nothing, the selection stays, and the window stays open.
  void noSecondCommandWhileOneRuns() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    const QString second = TwoPictureFirmware(files, "second.bin");
    QTableWidget* grid = t.Grid();
    int attempts = 0;
    t.prompter->while_dialog_open = [&] {
      if (attempts++ > 0) return;
      QVERIFY(t.window->busy());
      QTest::mouseClick(t.Control("OpenFirmwareButton"), Qt::LeftButton);
      QTest::mouseClick(t.Control("OpenImageButton"), Qt::LeftButton);
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
      QTest::mouseClick(t.Control("AboutPanel"), Qt::LeftButton);
      t.window->ViewPicture();
      QVERIFY(!t.window->close());
      // The menu bar, its keys, the recent firmware and drops: refused the same way.
      const auto& c = t.window->controls();
      for (QAction* action : {c.open_firmware_action, c.open_image_action, c.view, c.save_video, c.open_player,
                              c.about_action})
        action->trigger();
      QVERIFY(!c.recent_menu->actions().isEmpty());
      c.recent_menu->actions().front()->trigger();
      c.quit_action->trigger();
      QMimeData dragged;
      dragged.setUrls({QUrl::fromLocalFile(second)});
      QVERIFY(!DragEnterAccepted(t, dragged));  // refused as it comes in
      QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
      dropped.ignore();
      QCoreApplication::sendEvent(t.window.get(), &dropped);
      QVERIFY(!dropped.isAccepted());
      QCoreApplication::processEvents();
      QVERIFY(!Drop(t, {QUrl::fromLocalFile(TestData("photo_640x480.jpg"))}));
      t.window->OpenFirmwareFile(second);
    };
    t.window->OpenFirmware();
    QCOMPARE(attempts, 1);
    QCOMPARE(t.prompter->dialogs.size(), size_t{2});  // the first analysis's and this one's
    QVERIFY(t.prompter->messages.empty());
    QCOMPARE(t.session.selected, 0);
    QCOMPARE(grid->currentRow(), 0);
    QVERIFY(t.window->isVisible());
    QVERIFY(!t.window->busy());
    QVERIFY(t.session.firmware.FirmwarePath.find("second.bin") == std::string::npos);
    QVERIFY(!t.session.image_opened);
    // Once the command ended, the same click works.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    QCOMPARE(t.session.selected, 1);
    // No answer meant for a refused command is left for the next dialog.
    t.window->OpenFirmware();
    QCOMPARE(t.prompter->dialogs.size(), size_t{3});
    QCOMPARE(t.window->controls().firmware_panel->text(), QStringLiteral("fw.bin"));
  }

  // An analysis lets the window's events run: a recent firmware picked, or
  // the commands of drops taken before it started, coming in meanwhile are
  // refused and leave no trace: no dialog, no analysis of their file, no
  // recent entry, no dialog folder kept, no replacement chosen.
  void noSecondCommandWhileAnAnalysisRuns() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    const QString second = TwoPictureFirmware(files, "second.bin");
    const QString hostile =
        QString::fromStdString(files.Write("hostile.bin", mirvane::test::RepeatedSequenceHeaders(8u << 20)));
    const QStringList recent = RecentPaths(t);
    const size_t dialogs = t.prompter->dialogs.size();
    bool tried = false;
    QTimer::singleShot(0, t.window.get(), [&] {
      tried = t.window->busy();
      t.window->controls().recent_menu->actions().front()->trigger();
      t.window->OpenFirmwareFile(second);
      t.window->ChooseReplacementFile(TestData("photo_640x480.jpg"));
      t.window->CancelCommand();
    });
    t.StartAnalysis(hostile);

    QVERIFY2(tried, "the attempts came while the analysis ran");
    QCOMPARE(t.Log().back(), QStringLiteral("Cancelled."));
    QCOMPARE(t.prompter->dialogs.size(), dialogs + 1);  // the hostile file's own
    QVERIFY(t.prompter->messages.empty());
    QCOMPARE(RecentPaths(t), recent);
    QVERIFY(t.session.firmware.FirmwarePath.find("second.bin") == std::string::npos);
    QVERIFY(!t.session.image_opened);
    QVERIFY(!t.Log().contains(QStringLiteral("JPEG Image opened.")));
    QVERIFY(QSettings(t.settings_file, QSettings::IniFormat).value(QStringLiteral("Folders/OpenImage")).isNull());
    QVERIFY(!t.window->busy());
  }

  // A dropped file goes by its name, as the dialogs' filters list it: a
  // firmware is opened, a replacement of the selected picture's kinds is
  // chosen once a firmware is open, anything else is refused. No dialog shows.
  void dropOpensFirmwareOrChoosesTheReplacement_data() {
    QTest::addColumn<bool>("analysed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("data");  // test data copied under `name`; empty: a firmware
    QTest::addColumn<QString>("use");
    QTest::newRow("firmware") << false << "dropped.bin" << "" << "firmware";
    QTest::newRow("firmware in capitals, over another") << true << "DROPPED.ROM" << "" << "firmware";
    QTest::newRow("JPEG before a firmware") << false << "photo.jpg" << "photo_640x480.jpg" << "none";
    QTest::newRow("JPEG") << true << "photo.JPG" << "photo_640x480.jpg" << "replacement";
    QTest::newRow("stream of the picture's kind") << true << "clip.m2v" << "small_176x144.m2v" << "replacement";
    QTest::newRow("stream of the other kind") << true << "clip.m4v" << "pal_720x576.m4v" << "none";
    QTest::newRow("other file") << true << "notes.txt" << "small_176x144.m2v" << "none";
  }
  void dropOpensFirmwareOrChoosesTheReplacement() {
    QFETCH(bool, analysed);
    QFETCH(QString, name);
    QFETCH(QString, data);
    QFETCH(QString, use);
    TestWindow t;
    mirvane::test::TempDir dropped;
    if (analysed) t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    const QString path = data.isEmpty() ? TwoPictureFirmware(dropped, name.toStdString())
                                        : QString::fromStdString(dropped.Write(
                                              name.toStdString(), mirvane::test::ReadTestData(data.toStdString())));
    const size_t dialogs = t.prompter->dialogs.size();
    const QStringList log = t.Log();

    QCOMPARE(Drop(t, {QUrl::fromLocalFile(path)}), use != QLatin1String("none"));
    QCOMPARE(t.prompter->dialogs.size(), dialogs);
    QVERIFY(t.prompter->messages.empty());
    if (use == QLatin1String("firmware")) {
      QCOMPARE(t.window->controls().firmware_panel->text(), name);
      QCOMPARE(t.state.PictureCount, 2);
      QCOMPARE(t.Log().count(QString(50, QLatin1Char('='))), analysed ? 2 : 1);
    } else {
      QCOMPARE(t.session.image_opened, use == QLatin1String("replacement"));
      QCOMPARE(t.window->controls().source_panel->text().endsWith(name), use == QLatin1String("replacement"));
      if (use == QLatin1String("none")) {
        // Refused with one line that says why.
        QCOMPARE(t.Log().mid(0, log.size()), log);
        QCOMPARE(t.Log().size(), log.size() + 1);
        QVERIFY2(t.Log().back().startsWith(name + QStringLiteral(" is not taken: a firmware is named *.bin")),
                 qPrintable(t.Log().back()));
        QCOMPARE(t.Log().back().contains(QStringLiteral("*.jpg")), analysed);
        QCOMPARE(t.window->controls().status_text->text(), t.Log().back());
      }
    }
  }

  void dropOfSeveralOrRemoteFilesIsRefused_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("log");
    const QString firmware = TwoPictureFirmware(files, "fw.bin");
    QTest::newRow("two firmware files") << QList<QUrl>{QUrl::fromLocalFile(firmware), QUrl::fromLocalFile(firmware)}
                                        << QStringList{"The dropped files are not taken: drop one file at a time."};
    QTest::newRow("remote") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/fw.bin"))}
                            << QStringList{"https://example.org/fw.bin is not taken: only a file on this computer can "
                                           "be opened."};
    QTest::newRow("none") << QList<QUrl>{} << QStringList{};
  }
  void dropOfSeveralOrRemoteFilesIsRefused() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, log);
    TestWindow t;
    QVERIFY(!Drop(t, urls));
    QCOMPARE(t.Log(), log);
    QCOMPARE(t.state.PictureCount, 0);
  }

  // A ready-made stream of the wrong kind for the selected picture is
  // refused as it is chosen and whenever the selection moves to a picture of
  // that kind: "Replace Image" is off and the log says why, before any
  // question.
  void streamOfTheWrongKindIsRefusedBeforeAnyQuestion() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    t.window->SelectRow(1);  // the MPEG-4 picture
    const QString refusal = QStringLiteral(
        "ERROR! small_176x144.m2v cannot replace picture #2: The file contains MPEG2 video, but the picture is MPEG4!");
    t.prompter->answers[Dialog::OpenImage].push_back(TestData("small_176x144.m2v"));
    t.window->ChooseReplacement();
    QVERIFY(t.session.image_opened);
    QVERIFY(!t.Control("ReplaceButton")->isEnabled());
    QVERIFY(!t.Control("UseSpareCheckBox")->isEnabled());
    QCOMPARE(t.Log().back(), refusal);
    QCOMPARE(t.window->controls().status_text->text(), refusal);

    t.window->SelectRow(0);  // an MPEG-2 picture takes it
    QVERIFY(t.Control("ReplaceButton")->isEnabled());
    QCOMPARE(t.Log().back(), refusal);
    const qsizetype lines = t.Log().size();
    QTest::keyClick(t.Grid(), Qt::Key_Down);  // back to the MPEG-4 picture, by the keyboard
    QCOMPARE(t.session.selected, 1);
    QVERIFY(!t.Control("ReplaceButton")->isEnabled());
    QCOMPARE(t.Log().size(), lines + 1);
    QCOMPARE(t.Log().back(), refusal);
    // Replace cannot be reached: no question is ever asked.
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);
    t.window->controls().replace_action->trigger();
    QVERIFY(t.prompter->questions.empty());
    QVERIFY(t.prompter->messages.empty());
  }

  // File > Restore Original Firmware… puts back the original a replacement
  // kept, after asking (default No), and shows the file analysed again.
  void restoreOriginalPutsTheBackupBack() {
    TestWindow t;
    const QString firmware = TwoPictureFirmware(files, "restore.bin");
    const std::vector<uint8_t> original = mirvane::ReadWholeFile(firmware.toStdString());
    t.Analyse(firmware);
    QAction* restore = t.window->controls().restore_action;
    QVERIFY(restore->isEnabled());
    // Nothing kept yet: told, nothing written.
    restore->trigger();
    QVERIFY(t.Log().back().startsWith(QStringLiteral("ERROR! No original of restore.bin is kept beside it")));

    t.window->SelectRow(0);
    t.prompter->answers[Dialog::OpenImage].push_back(
        QString::fromStdString(files.Write("same.m2v", mirvane::test::ReadTestData("small_176x144.m2v"))));
    QTest::mouseClick(t.Control("OpenImageButton"), Qt::LeftButton);
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);
    QVERIFY(QFileInfo::exists(firmware + ".orig"));
    const std::vector<uint8_t> replaced = mirvane::ReadWholeFile(firmware.toStdString());

    restore->trigger();  // declined: the question defaults to No
    QCOMPARE(t.prompter->questions.back(), QStringLiteral("Restore original?"));
    QVERIFY(!t.prompter->question_defaults.back());
    QCOMPARE(t.Log().back(), QStringLiteral("Nothing was written."));
    QVERIFY(mirvane::ReadWholeFile(firmware.toStdString()) == replaced);

    t.prompter->yes_to[QStringLiteral("Restore original?")] = true;
    restore->trigger();
    QVERIFY(mirvane::ReadWholeFile(firmware.toStdString()) == original);
    QVERIFY(t.Log().contains(QStringLiteral("The original firmware is back in place of restore.bin, from "
                                            "restore.bin.orig (which stays kept).")));
    QCOMPARE(t.state.PictureCount, 2);
    QFile::remove(firmware + ".orig");
  }

  // Opening another firmware forgets the replacement chosen for the first;
  // opening the same one again keeps it.
  void anotherFirmwareClearsTheChosenReplacement() {
    TestWindow t;
    const QString first = TwoPictureFirmware(files, "fw.bin");
    t.Analyse(first);
    t.prompter->answers[Dialog::OpenImage].push_back(TestData("photo_640x480.jpg"));
    t.window->ChooseReplacement();
    QVERIFY(t.Control("ReplaceButton")->isEnabled());
    t.Analyse(first);
    QVERIFY(t.session.image_opened);
    QVERIFY(t.Control("ReplaceButton")->isEnabled());
    t.Analyse(TwoPictureFirmware(files, "other.bin"));
    QVERIFY(!t.session.image_opened);
    QVERIFY(t.window->controls().source_panel->text().isEmpty());
    for (const char* name : {"ReplaceButton", "UseSpareCheckBox", "ColorGroup", "OrientationGroup"})
      QVERIFY2(!t.Control(name)->isEnabled(), name);
    QVERIFY(t.Control("OpenImageButton")->isEnabled());
  }

  // A JPEG that cannot be taken says why in the log as well as in its box.
  void refusedJpegLeavesALogLine() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    const QString bad = QString::fromStdString(files.Write("broken.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'g'}));
    t.prompter->answers[Dialog::OpenImage].push_back(bad);
    t.window->ChooseReplacement();
    QVERIFY(!t.session.image_opened);
    QCOMPARE(t.prompter->messages.size(), size_t{1});
    QCOMPARE(t.prompter->messages.front().text, QStringLiteral("JPEG file corrupted!"));
    QCOMPARE(t.Log().back(), QStringLiteral("ERROR! broken.jpg is not taken: its JPEG header cannot be read."));
  }

  // The title names the open firmware; the status bar says what runs and
  // then the result.
  void titleAndStatusFollowTheWork() {
    TestWindow t;
    QCOMPARE(t.window->windowTitle(), QStringLiteral("Zoran Mirvane"));
    QString while_open;
    t.prompter->while_dialog_open = [&] { while_open = t.window->controls().status_text->text(); };
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    QVERIFY2(while_open.startsWith(QStringLiteral("Opening a firmware")), qPrintable(while_open));
    QCOMPARE(t.window->windowTitle(), QStringLiteral("fw.bin \u2014 Zoran Mirvane"));
    QCOMPARE(t.window->controls().status_text->text(), QStringLiteral("fw.bin: 2 pictures found"));
    t.window->OpenFirmware();  // cancelled: the last result stays
    QCOMPARE(t.window->controls().status_text->text(), QStringLiteral("fw.bin: 2 pictures found"));

    t.prompter->answers[Dialog::SaveVideo].push_back(QString::fromStdString(files.File("first")));
    t.window->SavePictureStream();
    QCOMPARE(t.window->controls().status_text->text(), QStringLiteral("Saved picture 1 as first.m2v"));

    t.Analyse(QString::fromStdString(files.Write("junk.bin", std::vector<uint8_t>(64, 0x00))));
    QCOMPARE(t.window->windowTitle(), QStringLiteral("junk.bin \u2014 Zoran Mirvane"));
    QCOMPARE(t.window->controls().status_text->text(), QStringLiteral("junk.bin: no picture found"));
  }

  // "Save MPEG video" adds the stream's extension to a name typed without one.
  void savedVideoGetsItsExtension_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("mpeg-2") << 0 << "bare" << "bare.m2v";
    QTest::newRow("mpeg-4") << 1 << "bare4" << "bare4.m4v";
    QTest::newRow("own extension") << 0 << "mine.mpg" << "mine.mpg";
  }
  void savedVideoGetsItsExtension() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    t.window->SelectRow(row);
    mirvane::test::TempDir out;
    t.prompter->answers[Dialog::SaveVideo].push_back(QString::fromStdString(out.File(typed.toStdString())));
    t.window->SavePictureStream();
    QVERIFY(QFileInfo(QString::fromStdString(out.File(saved.toStdString()))).size() > 0);
    if (saved != typed) QVERIFY(!QFileInfo::exists(QString::fromStdString(out.File(typed.toStdString()))));
  }

  // The focus is back where it was after a command's dialog and after a
  // preview closes.
  void focusReturnsAfterADialogAndAPreview() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    QApplication::setActiveWindow(t.window.get());
    QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
    QWidget* open_image = t.Control("OpenImageButton");
    open_image->setFocus();
    QTest::keyClick(open_image, Qt::Key_Space);  // the dialog is cancelled
    QCOMPARE(t.prompter->dialogs.back().dialog, Dialog::OpenImage);
    QCOMPARE(QApplication::focusWidget(), open_image);

    t.Grid()->setFocus();
    t.window->ViewPicture();
    const QList<PreviewWindow*> previews = t.window->findChildren<PreviewWindow*>();
    QCOMPARE(previews.size(), 1);
    QApplication::setActiveWindow(previews.front());
    QVERIFY(QTest::qWaitForWindowActive(previews.front()));
    QTest::keyClick(previews.front(), Qt::Key_Escape);
    QTRY_VERIFY(t.window->findChildren<PreviewWindow*>().isEmpty());
    QTRY_VERIFY(t.window->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t.Grid()));
  }

  // The menu items follow the workflow as the buttons do, and run the same
  // commands.
  void menuItemsFollowTheWorkflow() {
    TestWindow t;
    const auto& c = t.window->controls();
    t.prompter->answers[Dialog::OpenFirmware].push_back(TwoPictureFirmware(files, "fw.bin"));
    c.open_firmware_action->trigger();
    QCOMPARE(t.state.PictureCount, 2);
    for (QAction* action : {c.view, c.save_video, c.save_picture, c.open_player, c.open_image_action})
      QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(!c.replace_action->isEnabled());
    t.prompter->answers[Dialog::OpenImage].push_back(TestData("small_176x144.m2v"));
    c.open_image_action->trigger();
    QVERIFY(c.replace_action->isEnabled());
    QVERIFY(t.Control("ReplaceButton")->isEnabled());
    t.prompter->answers[Dialog::SaveTga].push_back(QString::fromStdString(files.File("menu")));
    c.save_picture->trigger();
    QVERIFY(QFileInfo(QString::fromStdString(files.File("menu.tga"))).size() > 0);
    QCOMPARE(t.Log().back(), QStringLiteral("Original TGA picture #1 saved."));
  }

  // "Open in video player" hands the picture's stream to the desktop, and
  // says so in a box when the desktop has no player for it.
  void openInVideoPlayerHandsTheStreamToTheDesktop_data() {
    QTest::addColumn<bool>("has_player");
    QTest::newRow("player") << true;
    QTest::newRow("no player") << false;
  }
  void openInVideoPlayerHandsTheStreamToTheDesktop() {
    QFETCH(bool, has_player);
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    t.prompter->desktop_has_player = has_player;
    QMenu* popup = OpenPopup(t, 0);
    QVERIFY(t.window->controls().open_player->isEnabled());
    popup->close();
    t.window->controls().open_player->trigger();
    QCOMPARE(t.prompter->opened.size(), size_t{1});
    const QString played = t.prompter->opened.front();
    QVERIFY(played.endsWith(QStringLiteral(".m2v")));
    QCOMPARE(mirvane::ReadWholeFile(played.toStdString()), mirvane::test::ReadTestData("small_176x144.m2v"));
    if (has_player) {
      QVERIFY(t.prompter->messages.empty());
      return;
    }
    QCOMPARE(t.prompter->messages.size(), size_t{1});
    QCOMPARE(t.prompter->messages.front().caption, QStringLiteral("Open in video player"));
    QVERIFY(t.prompter->messages.front().text.contains(QStringLiteral(".m2v")));
  }

  // Two runs of the program on one settings file: the second lists the
  // firmware the first opened (most recent first, those gone dropped), opens
  // one without a dialog, and starts each dialog in its own last folder.
  void recentFirmwareAndFoldersOutliveARestart() {
    mirvane::test::TempDir home, dumps, exports;
    const QString settings = QString::fromStdString(home.File("settings.ini"));
    const QString gone = TwoPictureFirmware(dumps, "gone.bin");
    const QString first = TwoPictureFirmware(dumps, "first.bin");
    const QString second = TwoPictureFirmware(dumps, "second.bin");
    {
      TestWindow run(settings);
      run.Analyse(gone);
      run.Analyse(first);
      run.Analyse(second);
      run.Analyse(second);
      run.window->OpenFirmware();  // cancelled: nothing to remember
      QCOMPARE(RecentPaths(run), (QStringList{second, first, gone}));
      run.prompter->answers[Dialog::SaveVideo].push_back(QString::fromStdString(exports.File("one.m2v")));
      run.window->SavePictureStream();
      QVERIFY(run.window->close());
    }
    QVERIFY(QFile::remove(gone));

    TestWindow t(settings);
    QCOMPARE(RecentPaths(t), (QStringList{second, first}));
    t.window->OpenFirmware();  // cancelled
    QCOMPARE(QDir(t.prompter->dialogs.back().start).absolutePath(), QString::fromStdString(dumps.path()));

    t.window->controls().recent_menu->actions().at(1)->trigger();
    QCOMPARE(t.window->controls().firmware_panel->text(), QStringLiteral("first.bin"));
    QCOMPARE(t.state.PictureCount, 2);
    QCOMPARE(t.prompter->dialogs.size(), size_t{1});
    QCOMPARE(RecentPaths(t), (QStringList{first, second}));

    t.window->SavePictureStream();  // cancelled
    QCOMPARE(QFileInfo(t.prompter->dialogs.back().start).absolutePath(), QString::fromStdString(exports.path()));
  }

  void inputOutputErrorShowsAnErrorBox() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "good.bin"));
    QCOMPARE(t.Grid()->rowCount(), 2);
    const QString truncated = QString::fromStdString(files.Write("short.bin", {0xFA}));
    t.Analyse(truncated);
    // The grid no longer lists the pictures of the firmware opened before.
    QCOMPARE(t.Grid()->rowCount(), 1);
    QCOMPARE(t.Cell(0, 1), QString());
    QVERIFY(!t.state.PicturesFound);
    QCOMPARE(t.state.FreeSpaceSize, 0);
    QCOMPARE(t.prompter->messages.size(), size_t{1});
    const auto& box = t.prompter->messages.front();
    QCOMPARE(box.caption, QStringLiteral("Zoran Mirvane"));
    QCOMPARE(box.icon, MessageIcon::Error);
    // One plain sentence first, then the technical detail.
    QVERIFY2(box.text.startsWith(QStringLiteral("short.bin does not look like a DVD-player firmware: it is only 1 byte "
                                                "long.\n\n") +
                                 truncated + QStringLiteral(": offset ")),
             qPrintable(box.text));
    QVERIFY(!t.window->busy());
    QVERIFY(!t.Control("OpenImageButton")->isEnabled());
  }

  void saveVideoWritesTheStreamFromThePopup() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    const QString target = QString::fromStdString(files.File("first.m2v"));
    t.prompter->answers[Dialog::SaveVideo].push_back(target);
    OpenPopup(t, 0)->close();
    t.window->controls().save_video->trigger();
    QCOMPARE(QFileInfo(t.prompter->dialogs.back().start).fileName(), QStringLiteral("fw_1.m2v"));
    QCOMPARE(t.prompter->dialogs.back().filters, (QStringList{"MPEG2 Video (*.m2v) (*.m2v *.M2V)", "All files (*)"}));
    QCOMPARE(files.Read("first.m2v"), mirvane::test::ReadTestData("small_176x144.m2v"));
    QCOMPARE(t.Log().back(), QStringLiteral("Original videostream #1 saved."));
  }

  // Right after a replacement in place, Save (and View, which extracts the
  // same way) works on the new stream with its own length, not the old
  // picture's.
  void saveRightAfterAReplacementReadsTheNewStream() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "after.bin"));
    // A synthetic stream no decoder can show: written without its preview.
    t.window->controls().show_result_action->setChecked(false);
    const mirvane::test::Bytes stream = mirvane::test::SyntheticMpeg2Picture(176, 144, 0x23, 3000);
    t.prompter->answers[Dialog::OpenImage].push_back(QString::fromStdString(files.Write("new.m2v", stream)));
    QTest::mouseClick(t.Control("OpenImageButton"), Qt::LeftButton);
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);
    QCOMPARE(t.prompter->messages.size(), size_t{1});
    QCOMPARE(t.prompter->messages.front().caption, QStringLiteral("Completed!"));
    QCOMPARE(t.session.selected, 0);

    t.prompter->answers[Dialog::SaveVideo].push_back(QString::fromStdString(files.File("saved.m2v")));
    t.window->controls().save_video->trigger();
    QCOMPARE(files.Read("saved.m2v"), stream);
  }

  // Each View of an MPEG-2 picture opens a window of its own, which a click
  // closes; the working files are gone afterwards.
  void viewOpensOnePreviewPerView() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    QTableWidget* grid = t.Grid();
    const QPoint first_row = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first_row);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first_row);
    t.window->controls().view->trigger();
    const QList<PreviewWindow*> previews = t.window->findChildren<PreviewWindow*>();
    QVERIFY2(t.prompter->messages.empty(), qPrintable(t.prompter->messages.empty() ? QString() : t.prompter->messages.front().text));
    QCOMPARE(previews.size(), 2);
    for (PreviewWindow* preview : previews) {
      QVERIFY(preview->isVisible());
      // The stored size in the title, the TV's 4:3 shape on the screen.
      QCOMPARE(preview->windowTitle(), QStringLiteral("BackGround #1  176x144"));
      QCOMPARE(preview->size(), QSize(192, 144));
      QCOMPARE(preview->image().size(), QSize(176, 144));
    }
    QVERIFY(!FileExists(JoinPath(t.session.work_dir, work_file::kMpegM2v)));
    QVERIFY(!FileExists(JoinPath(t.session.work_dir, work_file::kTgaTga)));

    QPointer<PreviewWindow> first = previews.front();
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QCOMPARE(t.window->findChildren<PreviewWindow*>().size(), 1);
  }

  // The demo firmware's first picture has its pointers and 1 MiB of erased
  // flash behind it: the window asks whether to move it, and the answer
  // decides where the next analysis finds it.
  void replaceWithReadyMadeStream_data() {
    QTest::addColumn<bool>("move");
    QTest::newRow("in place") << false;
    QTest::newRow("moved") << true;
  }
  void replaceWithReadyMadeStream() {
    QFETCH(bool, move);
    TestWindow t;
    const QString firmware = QString::fromStdString(
        files.Write("demo.bin", mirvane::ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin")));
    t.Analyse(firmware);
    const uint32_t free_start = t.state.FreeSpaceAddr;
    const uint32_t free_end = free_start + static_cast<uint32_t>(t.state.FreeSpaceSize);
    const QString address = t.Cell(0, 2);
    t.prompter->answers[Dialog::OpenImage].push_back(TestData("pal_720x576.m2v"));
    t.prompter->yes_to[QStringLiteral("Move picture?")] = move;
    QTest::mouseClick(t.Control("OpenImageButton"), Qt::LeftButton);
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);

    QCOMPARE(t.prompter->questions, std::vector<QString>{QStringLiteral("Move picture?")});
    QCOMPARE(t.prompter->messages.size(), size_t{1});
    QCOMPARE(t.prompter->messages.front().caption, QStringLiteral("Completed!"));
    QVERIFY(t.Log().contains(QStringLiteral("All operations completed successfully!")));
    QVERIFY2(t.Log().back().startsWith(QStringLiteral("The firmware's pointer to it was found at 0x")),
             qPrintable(t.Log().back()));
    // The status bar sums the replacement up in one line.
    const QString status = t.window->controls().status_text->text();
    const QRegularExpressionMatch summary =
        QRegularExpression(QStringLiteral("^Replaced picture (\\d+): [0-9,]+ bytes (in place|moved to (0x[0-9A-F]{8})); "
                                          "original kept as demo\\.bin\\.orig$"))
            .match(status);
    QVERIFY2(summary.hasMatch(), qPrintable(status));
    QCOMPARE(summary.captured(1).toInt(), t.session.selected + 1);
    QCOMPARE(summary.captured(3), move ? t.Cell(t.session.selected, 2) : QString());

    // The window shows the file as it is now, without opening it again: the
    // grid is that of a new analysis, and the selection is on the new picture.
    const int rows = t.Grid()->rowCount();
    QStringList shown;
    for (int row = 0; row < rows; ++row) shown << t.Cell(row, 2) + t.Cell(row, 3);
    const int selected = t.Grid()->currentRow();
    QCOMPARE(t.session.selected, selected);
    QVERIFY(t.prompter->messages.front().text.contains(
        QStringLiteral("Analysed again: the new picture is picture %1, at %2").arg(selected + 1).arg(t.Cell(selected, 2))));
    t.Analyse(firmware);
    QStringList again;
    for (int row = 0; row < t.Grid()->rowCount(); ++row) again << t.Cell(row, 2) + t.Cell(row, 3);
    QCOMPARE(shown, again);
    if (!move) {
      QCOMPARE(selected, 0);
      QCOMPARE(t.Grid()->rowCount(), rows);
      QCOMPARE(t.Cell(0, 2), address);
      return;
    }
    // The old stream stays where it was, no longer pointed at; the new one
    // lies in what was erased flash, and the selection followed it there.
    QCOMPARE(t.Cell(0, 0), QStringLiteral("1"));
    QCOMPARE(selected, rows - 1);
    bool ok = false;
    const uint32_t moved_to = t.Cell(rows - 1, 2).mid(2).toUInt(&ok, 16);
    QVERIFY(ok);
    QVERIFY2(moved_to >= free_start && moved_to < free_end, qPrintable(t.Cell(rows - 1, 2)));
    QCOMPARE(t.Cell(rows - 1, 1), QStringLiteral("MPEG2 Video  720x 576, 25.00 fps"));
  }

  // After a move the old copy stays in the flash: its row is painted greyed
  // with the note in its kind cell, the others as before (the demo's own
  // pointerless picture 2 among them), and replacing it asks first, with No
  // as the default.
  void anOldCopyIsGreyedAndAsksBeforeItIsReplaced() {
    TestWindow t;
    const QString firmware = QString::fromStdString(
        files.Write("copies.bin", mirvane::ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin")));
    t.Analyse(firmware);
    t.prompter->answers[Dialog::OpenImage].push_back(TestData("pal_720x576.m2v"));
    t.prompter->yes_to[QStringLiteral("Move picture?")] = true;
    QTest::mouseClick(t.Control("OpenImageButton"), Qt::LeftButton);
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);
    QCOMPARE(t.prompter->messages.back().caption, QStringLiteral("Completed!"));

    QTableWidget* grid = t.Grid();
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(t.Cell(0, 0), QStringLiteral("1"));
    QCOMPARE(t.Cell(0, 1), QStringLiteral("MPEG2 Video  720x 576, 25.00 fps (old copy, not shown by the player)"));
    for (int row = 1; row < 4; ++row) QVERIFY2(!t.Cell(row, 1).contains(QStringLiteral("old copy")), qPrintable(t.Cell(row, 1)));
    // What is painted: the darkest pixel of the old copy's kind cell is the
    // greyed text's, lighter than the darkest of picture 2's (not selected
    // either: the selection is on the moved picture).
    QCOMPARE(grid->currentRow(), 3);
    const QColor muted = grid->palette().color(QPalette::Disabled, QPalette::Text);
    const QImage painted = grid->viewport()->grab().toImage();
    const auto darkest = [&](int row) {
      const QRect cell = grid->visualItemRect(grid->item(row, 1)).intersected(painted.rect());
      int least = 255;
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) least = std::min(least, qGray(painted.pixel(x, y)));
      return least;
    };
    for (int column = 0; column < 5; ++column) QCOMPARE(grid->item(0, column)->foreground().color(), muted);
    QVERIFY2(darkest(0) >= qGray(muted.rgb()) - 8, qPrintable(QString::number(darkest(0))));
    QVERIFY2(darkest(1) < darkest(0), qPrintable(QStringLiteral("%1 %2").arg(darkest(1)).arg(darkest(0))));
    QVERIFY(!grid->item(0, 1)->toolTip().isEmpty());

    // Replacing the old copy: asked first, No by default, nothing written.
    const std::vector<uint8_t> moved = mirvane::ReadWholeFile(firmware.toStdString());
    t.window->SelectRow(0);
    t.prompter->questions.clear();
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);
    QCOMPARE(t.prompter->questions, std::vector<QString>{QStringLiteral("Replace picture?")});
    QVERIFY(!t.prompter->question_defaults.back());
    QCOMPARE(t.Log().back(), QStringLiteral("Nothing was written."));
    QVERIFY(mirvane::ReadWholeFile(firmware.toStdString()) == moved);
    QFile::remove(firmware + ".orig");
    QFile::remove(QFileInfo(firmware).dir().filePath(QStringLiteral(".copies.bin.orig.mirvane")));
  }

  void viewShowsAnMpeg4PictureInAPreview() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    t.window->SelectRow(1);
    QCOMPARE(t.session.Selected().Kind, StreamKind::Mpeg4);
    t.window->ViewPicture();
    const QList<PreviewWindow*> previews = t.window->findChildren<PreviewWindow*>();
    QCOMPARE(previews.size(), 1);
    QVERIFY(previews.front()->isVisible());
    QCOMPARE(previews.front()->windowTitle(), QStringLiteral("BackGround #2  720x576"));
    QVERIFY(t.prompter->opened.empty());
    QVERIFY(t.prompter->messages.empty());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(JoinPath(t.session.work_dir, work_file::kMpegM4v))));
  }

  void closingRemovesTheLeftoverWorkFiles() {
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "swapped.bin", /*swapped=*/true));
    QVERIFY(t.state.ByteSwapped);
    const std::string tmp_bin = JoinPath(t.session.work_dir, work_file::kTmpBin);
    const std::string m4v = JoinPath(t.session.work_dir, work_file::kMpegM4v);
    t.t.work.Write(work_file::kMpegM4v, {0, 0, 1, 0xB0});  // as an interrupted command would leave it
    QVERIFY(FileExists(tmp_bin));
    QVERIFY(FileExists(m4v));
    const std::string kept = t.t.work.Write("other", {1});
    QVERIFY(t.window->close());
    QVERIFY(!FileExists(tmp_bin));
    QVERIFY(!FileExists(m4v));
    QVERIFY(FileExists(kept));
  }
};

QTEST_MAIN(WorkflowTest)
#include "WorkflowTest.moc"
