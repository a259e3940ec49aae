// The documentation's pictures as the program takes them: `mirvane
// --screenshot DIR FIRMWARE` on the demo firmware writes the main window, a
// preview of each picture kind and a replacement's result before writing,
// and leaves the user's settings and the firmware alone.

#include <QtTest>

#include <QImage>
#include <QProcess>
#include <QSet>

#include "platform/FileIo.h"
#include "support/TempDir.h"

namespace {

// Distinct colours in a picture: a decoded picture has many, a blank or
// failed one few.
int Colours(const QImage& image) {
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}

}  // namespace

class ScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void takesTheWindowAndAPreviewOfEachKind() {
    mirvane::test::TempDir out, config;
    const std::vector<uint8_t> demo_before = mirvane::ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.path()));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MIRVANE_BUILD_DIR "/mirvane"),
                  {QStringLiteral("--screenshot"), QString::fromStdString(out.path()),
                   QStringLiteral(MIRVANE_BUILD_DIR "/demo/demo.bin")});
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QImage window(QString::fromStdString(out.File("main-window.png")));
    QVERIFY(!window.isNull());
    QVERIFY(window.width() >= 400 && window.height() >= 400);
    for (const char* name : {"preview.png", "preview-mpeg4.png"}) {
      const QImage preview(QString::fromStdString(out.File(name)));
      QVERIFY2(!preview.isNull(), name);
      QCOMPARE(preview.size(), QSize(768, 576));  // the demo's 4:3 PAL pictures, at their shape on the TV
      QVERIFY2(Colours(preview) > 50, name);
    }
    // The replacement shown before writing: the picture at the TV's shape
    // beside the photo; the demo firmware is never written.
    const QImage result(QString::fromStdString(out.File("result-preview.png")));
    QVERIFY(!result.isNull());
    QVERIFY(result.width() > result.height());
    QVERIFY(Colours(result) > 50);
    QCOMPARE(mirvane::ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin"), demo_before);
    QVERIFY(QDir(QString::fromStdString(config.path())).isEmpty());
  }
};

QTEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
