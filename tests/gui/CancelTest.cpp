// The user stays in control while a command runs: the window shows it is
// busy, Cancel and Escape stop the command, closing the window asks, and a
// cancelled command leaves the firmware and the work directory as they were.

#include <QtTest>

#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "gui/ElidedPanel.h"
#include "gui/TestWindow.h"
#include "gui/ThumbnailCell.h"
#include "support/ProcessEnded.h"
#include "support/SyntheticStreams.h"

using mirvane::qt::test::TestWindow;
using mirvane::test::ProcessEnded;
using mirvane::qt::test::TwoPictureFirmware;

namespace {

QString TestData(const char* name) { return QStringLiteral(MIRVANE_TEST_DATA "/") + QLatin1String(name); }

}  // namespace

class CancelTest : public QObject {
  Q_OBJECT

  mirvane::test::TempDir files;
  mirvane::test::TempDir tools;  // the build's programs, with an encoder that never ends
  std::string pid_file;

  // Runs `act` as soon as the encoder stand-in has started.
  void WhenEncoderRuns(QObject* context, std::function<void()> act) {
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [this, poll, act] {
      std::error_code error;
      if (std::filesystem::file_size(pid_file, error) == 0 || error) return;
      poll->stop();
      act();
    });
    poll->start(20);
  }

  // Opens the firmware and chooses the JPEG as its replacement.
  static void OpenWithJpeg(TestWindow& t, const QString& firmware) {
    t.Analyse(firmware);
    t.prompter->answers[mirvane::Dialog::OpenImage].push_back(TestData("photo_640x480.jpg"));
    QTest::mouseClick(t.Control("OpenImageButton"), Qt::LeftButton);
  }

  int EncoderPid() const {
    std::ifstream in(pid_file);
    int pid = 0;
    in >> pid;
    return pid;
  }

  // The work directory holds nothing a command made.
  static QStringList WorkFiles(const TestWindow& t) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(t.session.work_dir))
      names << QString::fromStdString(entry.path().filename().string());
    return names;
  }

 private slots:
  void initTestCase() {
    for (const char* name : {"pvw32con", "jpeg2yuv", "yuvscaler", "yuvtrim", "xvid_encraw", "mpeg2decode",
                             "mpeg4decode"})
      std::filesystem::create_symlink(std::string(MIRVANE_BUILD_DIR) + "/" + name, tools.File(name));
    pid_file = files.File("encoder.pid");
    const std::string script = "#!/bin/sh\necho $$ > " + pid_file + "\nexec sleep 100\n";
    tools.Write("mpeg2enc", std::vector<uint8_t>(script.begin(), script.end()));
    std::filesystem::permissions(tools.File("mpeg2enc"), std::filesystem::perms::owner_all);
  }

  void init() { std::filesystem::remove(pid_file); }

  // The thumbnails' decoder never ends here: Cancel, Escape, a new analysis
  // and the close each end it (its process is gone); the window stays usable
  // meanwhile, and a stopped decoding leaves the rows without a thumbnail.
  void thumbnailDecodingStops_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << QStringLiteral("cancel");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("new analysis") << QStringLiteral("analysis");
    QTest::newRow("close") << QStringLiteral("close");
  }
  void thumbnailDecodingStops() {
    QFETCH(QString, how);
    mirvane::test::TempDir slow;
    const std::string decoder_pid = files.File("decoder.pid");
    std::filesystem::remove(decoder_pid);
    const std::string script = "#!/bin/sh\necho $$ > " + decoder_pid + "\nexec sleep 100\n";
    for (const char* name : {"mpeg2decode", "mpeg4decode"}) {
      slow.Write(name, std::vector<uint8_t>(script.begin(), script.end()));
      std::filesystem::permissions(slow.File(name), std::filesystem::perms::owner_all);
    }
    TestWindow t(QString(), slow.path());
    t.StartAnalysis(TwoPictureFirmware(files, "slow.bin"));
    QVERIFY(!t.window->busy());
    QVERIFY(t.window->DecodingThumbnails());
    auto* cancel = t.window->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    QTRY_VERIFY(cancel->isVisible() && cancel->isEnabled());
    QTRY_VERIFY(std::filesystem::exists(decoder_pid) && std::filesystem::file_size(decoder_pid) > 0);
    int pid = 0;
    std::ifstream(decoder_pid) >> pid;
    QVERIFY(pid > 0);
    QVERIFY(t.Control("OpenImageButton")->isEnabled());  // the window is usable meanwhile

    if (how == QLatin1String("cancel")) QTest::mouseClick(cancel, Qt::LeftButton);
    if (how == QLatin1String("escape")) QTest::keyClick(t.Grid(), Qt::Key_Escape);
    if (how == QLatin1String("analysis")) t.StartAnalysis(TwoPictureFirmware(files, "other.bin"));
    if (how == QLatin1String("close")) QVERIFY(t.window->close());
    QVERIFY(ProcessEnded(pid));
    if (how == QLatin1String("close")) {
      QVERIFY(!t.window->DecodingThumbnails());
      return;
    }
    if (how == QLatin1String("analysis")) {
      QVERIFY(t.window->DecodingThumbnails());  // the new list's own decoding
      return;
    }
    QTRY_VERIFY(!t.window->DecodingThumbnails());
    QCOMPARE(t.Log().back(), QStringLiteral("Cancelled."));
    QVERIFY(!cancel->isVisible());
    for (int row = 0; row < t.Grid()->rowCount(); ++row)
      QVERIFY(t.Grid()->item(row, 1)->data(mirvane::qt::kThumbnailRole).isNull());
    QCOMPARE(WorkFiles(t), QStringList());
  }

  // Cancel (the button or Escape) during the analysis of a hostile file: it
  // stops at once, and the grid no longer shows the firmware opened before.
  void cancelStopsTheAnalysis_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape") << true;
  }
  void cancelStopsTheAnalysis() {
    QFETCH(bool, escape);
    TestWindow t;
    t.Analyse(TwoPictureFirmware(files, "fw.bin"));
    QCOMPARE(t.Grid()->rowCount(), 2);
    const QString hostile = QString::fromStdString(files.Write("hostile.bin", mirvane::test::RepeatedSequenceHeaders(8u << 20)));
    auto* cancel = t.window->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    QWidget* work_area = t.Control("WorkArea");
    QVERIFY(cancel && work_area);
    QVERIFY(!cancel->isVisible());
    bool looked_busy = false;
    QTimer::singleShot(0, t.window.get(), [&] {
      looked_busy = cancel->isVisible() && !work_area->isEnabled() && QApplication::overrideCursor() != nullptr;
      if (escape) {
        QTest::keyClick(t.Grid(), Qt::Key_Escape);
      } else {
        QTest::mouseClick(cancel, Qt::LeftButton);
      }
    });
    t.Analyse(hostile);

    QVERIFY(looked_busy);
    QCOMPARE(t.Log().back(), QStringLiteral("Cancelled."));
    QVERIFY2(t.Log().size() < 10000, "stopped long before the end of the file");
    QVERIFY(t.prompter->messages.empty());
    QVERIFY(!t.state.PicturesFound);
    QCOMPARE(t.window->windowTitle(), QStringLiteral("Zoran Mirvane"));  // no firmware is open now
    QCOMPARE(t.window->controls().progress->value(), 0);
    QCOMPARE(t.Grid()->rowCount(), 1);
    QCOMPARE(t.Cell(0, 2), QString());
    QVERIFY(!t.Control("OpenImageButton")->isEnabled());
    QVERIFY(!t.window->busy());
    QVERIFY(!cancel->isVisible());
    QVERIFY(work_area->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
  }

  // Cancel during a JPEG conversion whose encoder never ends: the encoder is
  // ended, the firmware is as it was, and the conversion's files are gone.
  void cancelEndsAConversion() {
    TestWindow t(QString(), tools.path());
    const QString firmware = TwoPictureFirmware(files, "conv.bin");
    const std::vector<uint8_t> before = mirvane::ReadWholeFile(firmware.toStdString());
    OpenWithJpeg(t, firmware);
    QVERIFY(t.Control("ReplaceButton")->isEnabled());
    WhenEncoderRuns(t.window.get(), [&] {
      QTest::mouseClick(t.window->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    });
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);

    QCOMPARE(t.Log().back(), QStringLiteral("Cancelled."));
    QVERIFY(t.prompter->messages.empty());
    QVERIFY(ProcessEnded(EncoderPid()));
    QCOMPARE(mirvane::ReadWholeFile(firmware.toStdString()), before);
    QCOMPARE(WorkFiles(t), QStringList());
    QVERIFY(!t.window->busy());
    QVERIFY2(t.state.PicturesFound, "the analysis still stands");
    QVERIFY(t.Control("ReplaceButton")->isEnabled());
    // The bar does not stay where the conversion left it.
    QCOMPARE(t.window->controls().progress->value(), 0);
    QCOMPARE(t.window->controls().status_text->text(), QStringLiteral("Cancelled."));
  }

  // Closing during a conversion whose encoder keeps writing to standard
  // error asks at once, without stopping the work: while the question is
  // open the encoder's time limit still runs out and the command goes on.
  // Yes then closes the window.
  void closeAsksAtOnceAndTheWorkGoesOn() {
    mirvane::test::TempDir chatty;
    for (const char* name : {"pvw32con", "jpeg2yuv", "yuvscaler", "yuvtrim", "xvid_encraw"})
      std::filesystem::create_symlink(std::string(MIRVANE_BUILD_DIR) + "/" + name, chatty.File(name));
    const std::string script =
        "#!/bin/sh\necho $$ > " + pid_file + "\nwhile :; do echo 'frame encoded' >&2; sleep 0.01; done\n";
    chatty.Write("mpeg2enc", std::vector<uint8_t>(script.begin(), script.end()));
    std::filesystem::permissions(chatty.File("mpeg2enc"), std::filesystem::perms::owner_all);

    TestWindow t(QString(), chatty.path());
    t.t.runner = mirvane::ProcessRunner(chatty.path(), 1);
    const QString firmware = TwoPictureFirmware(files, "chatty.bin");
    const std::vector<uint8_t> before = mirvane::ReadWholeFile(firmware.toStdString());
    OpenWithJpeg(t, firmware);
    t.prompter->yes_to[QStringLiteral("Zoran Mirvane")] = true;
    t.prompter->hold_later_answers = true;
    qsizetype log_when_asked = -1;
    bool asked_while_busy = false;
    WhenEncoderRuns(t.window.get(), [&] {
      t.window->close();
      asked_while_busy = t.window->busy() && t.prompter->questions.size() == 1;
      log_when_asked = t.Log().size();
    });
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);

    QVERIFY2(asked_while_busy, "the question came while the encoder ran");
    QCOMPARE(t.prompter->held_answers.size(), size_t{1});
    QVERIFY(t.window->isVisible());
    const QStringList log = t.Log();
    QVERIFY2(log.indexOf(QStringLiteral("mpeg2enc did not finish within 1 s: it was ended")) >= log_when_asked,
             qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(ProcessEnded(EncoderPid()));
    t.prompter->held_answers.front()();
    QVERIFY2(!t.window->isVisible(), "closed on Yes");
    QCOMPARE(mirvane::ReadWholeFile(firmware.toStdString()), before);
  }

  // Closing the window during work asks; Yes stops the command and closes.
  void closeDuringWorkAsksAndStops() {
    TestWindow t(QString(), tools.path());
    const QString firmware = TwoPictureFirmware(files, "close.bin");
    const std::vector<uint8_t> before = mirvane::ReadWholeFile(firmware.toStdString());
    OpenWithJpeg(t, firmware);
    t.prompter->yes_to[QStringLiteral("Zoran Mirvane")] = true;
    WhenEncoderRuns(t.window.get(), [&] { t.window->close(); });
    QTest::mouseClick(t.Control("ReplaceButton"), Qt::LeftButton);

    QVERIFY(t.prompter->questions.size() >= 1);
    QCOMPARE(t.prompter->questions.back(), QStringLiteral("Zoran Mirvane"));
    QCOMPARE(t.Log().back(), QStringLiteral("Cancelled."));
    QVERIFY(ProcessEnded(EncoderPid()));
    QCOMPARE(mirvane::ReadWholeFile(firmware.toStdString()), before);
    QVERIFY2(!t.window->isVisible(), "closed once the command stopped");
  }
};

QTEST_MAIN(CancelTest)
#include "CancelTest.moc"
