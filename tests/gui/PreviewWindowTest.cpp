// The preview window: its caption, fixed size and place, the picture drawn
// unscaled from its top-left corner in the right colours, closing on a click
// or Escape.

#include <QtTest>

#include <QPointer>
#include <cstdlib>
#include <stdexcept>

#include "gui/PreviewWindow.h"

using mirvane::PreviewPicture;
using mirvane::qt::PreviewWindow;

namespace {

// 3 x 2 pixels, top row first: red, green, blue over white, black, grey.
PreviewPicture SixPixels() {
  PreviewPicture picture;
  picture.caption = "BackGround #2  3x2";
  picture.width = 3;
  picture.height = 2;
  picture.outer_width = 3;
  picture.outer_height = 26;
  // Three bytes per pixel in blue, green, red order, so the opening 0, 0, 255 is red. Rows follow
  // each other without padding: 3 * 2 * 3 = 18 bytes.
  picture.bgr = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  return picture;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for its namesake. Previews made with new have a stack widget as parent, which deletes any
// that are still open when the test ends.
class PreviewWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsThePictureUnscaledAtTheTopLeft() {
    QWidget owner;
    auto* preview = new PreviewWindow(SixPixels(), &owner);
    preview->show();
    QCOMPARE(preview->windowTitle(), QStringLiteral("BackGround #2  3x2"));
    // A widget with a parent is embedded in it unless it carries a window flag, so having an owner
    // does not prove this.
    QVERIFY(preview->isWindow());
    QCOMPARE(preview->size(), QSize(3, 2));
    QCOMPARE(preview->minimumSize(), preview->maximumSize());

    // grab() renders the widget itself, not the screen. Its pixel size equals the widget size only
    // at a device pixel ratio of 1.
    const QImage shown = preview->grab().toImage();
    QCOMPARE(shown.size(), QSize(3, 2));
    const QColor expected[2][3] = {{Qt::red, Qt::green, Qt::blue}, {Qt::white, Qt::black, QColor(128, 128, 128)}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) QCOMPARE(shown.pixelColor(x, y), expected[y][x]);
  }

  // Shown at its display size (the TV's shape): the stored pixels
  // stretched, the title and image() keeping the stored size.
  void showsThePictureStretchedToItsDisplaySize() {
    QWidget owner;
    PreviewPicture picture = SixPixels();
    // Twelve columns for three stored pixels gives red columns 0 to 3, green 4 to 7 and blue 8 to
    // 11, while the height stays unscaled.
    picture.display_width = 12;
    picture.display_height = 2;
    auto* preview = new PreviewWindow(picture, &owner);
    preview->show();
    QCOMPARE(preview->size(), QSize(12, 2));
    QCOMPARE(preview->windowTitle(), QStringLiteral("BackGround #2  3x2"));
    QCOMPARE(preview->image().size(), QSize(3, 2));
    const QImage shown = preview->grab().toImage();
    QCOMPARE(shown.size(), QSize(12, 2));
    // Each stored pixel takes four columns; the outer ones are its own colour
    // (within the smoothing's rounding).
    const auto near = [&](int x, int y, QColor want) {
      const QColor got = shown.pixelColor(x, y);
      return std::abs(got.red() - want.red()) <= 3 && std::abs(got.green() - want.green()) <= 3 &&
             std::abs(got.blue() - want.blue()) <= 3;
    };
    QVERIFY(near(0, 0, Qt::red));
    QVERIFY(near(11, 0, Qt::blue));
    QVERIFY(near(0, 1, Qt::white));
    QVERIFY(near(11, 1, QColor(128, 128, 128)));
  }

  // Over the middle of the window it belongs to, wherever that stands.
  void opensCentredOverItsOwner_data() {
    QTest::addColumn<QRect>("owner_place");
    QTest::newRow("top left") << QRect(0, 0, 400, 300);
    QTest::newRow("elsewhere") << QRect(250, 130, 640, 520);
  }
  void opensCentredOverItsOwner() {
    QFETCH(QRect, owner_place);
    QWidget owner;
    owner.setGeometry(owner_place);
    owner.show();
    PreviewPicture picture = SixPixels();
    picture.width = 40;
    picture.height = 20;
    // The buffer has to grow with the new dimensions, here to 2400 bytes, because the constructor
    // throws on a size mismatch.
    picture.bgr.assign(40 * 20 * 3, 0x80);
    auto* preview = new PreviewWindow(picture, &owner);
    preview->show();
    const QPoint owner_centre = owner.frameGeometry().center();
    // For the owner at 0,0 sized 400 x 300, QRect puts the centre at 199,149; a 40 x 20 preview at
    // 180,140 has the same centre. The tolerance covers both axes added together.
    const QPoint centre = QRect(preview->pos(), preview->size()).center();
    QVERIFY2((centre - owner_centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 for %3,%4").arg(centre.x()).arg(centre.y()).arg(owner_centre.x()).arg(owner_centre.y())));
  }

  void escapeClosesAndReleasesIt() {
    QWidget owner;
    QPointer<PreviewWindow> preview = new PreviewWindow(SixPixels(), &owner);
    preview->show();
    // An ordinary key must leave the window open, so that the close below is due to Escape alone.
    QTest::keyClick(preview, Qt::Key_A);
    QVERIFY(preview->isVisible());
    QTest::keyClick(preview, Qt::Key_Escape);
    QVERIFY(!preview->isVisible());
    // Deferred deletions wait for an event loop, which this test never enters. Delivering them by
    // hand destroys the closed window, and the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(preview.isNull());
  }

  void ownsItsPixels() {
    PreviewPicture picture = SixPixels();
    PreviewWindow preview(picture, nullptr);
    // Blackens the caller's buffer after construction; an image still reading from it would show
    // black instead of red.
    std::fill(picture.bgr.begin(), picture.bgr.end(), uint8_t{0});
    QCOMPARE(preview.image().pixelColor(0, 0), QColor(Qt::red));
  }

  void clickOnThePictureClosesAndReleasesIt() {
    QWidget owner;
    QPointer<PreviewWindow> preview = new PreviewWindow(SixPixels(), &owner);
    preview->show();
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(!preview->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(preview.isNull());
  }

  void refusesPixelsThatDoNotFillThePicture_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bytes");
    QTest::newRow("one byte short") << 3 << 2 << 17;
    QTest::newRow("one byte over") << 3 << 2 << 19;
    // Zero bytes do match 0 * 2 * 3, so this row passes a pure length check and needs the
    // dimension itself to be refused.
    QTest::newRow("no width") << 0 << 2 << 0;
  }
  void refusesPixelsThatDoNotFillThePicture() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bytes);
    PreviewPicture picture = SixPixels();
    picture.width = width;
    picture.height = height;
    picture.bgr.resize(static_cast<size_t>(bytes));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PreviewWindow(picture, nullptr));
  }
};

QTEST_MAIN(PreviewWindowTest)
#include "PreviewWindowTest.moc"
