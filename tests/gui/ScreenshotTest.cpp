// The documentation's pictures as the program takes them: `mirvane
// --screenshot DIR FIRMWARE` on the demo firmware writes the main window and
// a preview of each picture kind, and leaves the user's settings alone.

#include <QtTest>

#include <QImage>
#include <QProcess>
#include <QSet>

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
    QVERIFY(QDir(QString::fromStdString(config.path())).isEmpty());
  }
};

QTEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
