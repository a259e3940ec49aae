// The main window as it opens: every control at its place with its caption
// and initial state, the grid's columns, the popup menu, the About box.

#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "gui/TestWindow.h"

using mirvane::MessageIcon;
using mirvane::qt::test::TestWindow;

namespace {

QString Caption(QWidget* widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  return {};
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void windowIsFixedAndTitled() {
    TestWindow t;
    QCOMPARE(t.window->windowTitle(), QStringLiteral("Zoran Mirvane"));
    QCOMPARE(t.window->size(), QSize(499, 499));
    QCOMPARE(t.window->minimumSize(), t.window->maximumSize());
  }

  void controlsStandAtTheirPlaces_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    const auto row = [](const char* name, const char* caption, int x, int y, int w, int h) {
      QTest::newRow(name) << QString::fromUtf8(caption) << QRect(x, y, w, h);
    };
    row("OpenFirmwareButton", "Open Firmware file", 24, 8, 129, 25);
    row("FirmwarePanel", "", 160, 8, 337, 25);
    row("ProgressBar", "", 160, 32, 337, 9);
    row("RadioGroup1", "Choose the picture you want to replace", 24, 40, 473, 145);
    row("PictureGrid", "", 28, 56, 464, 121);
    row("OpenImageButton", "Open Image file", 24, 192, 129, 25);
    row("SourcePanel", "", 160, 192, 337, 25);
    row("ReplaceButton", "Replace Image", 24, 232, 129, 25);
    row("UseSpareCheckBox", "Use Spare space", 32, 259, 113, 17);
    row("ColorGroup", "Color control", 160, 224, 161, 65);
    row("OrientationGroup", "Orientation", 320, 224, 177, 65);
    row("LogView", "", 24, 296, 473, 185);
    row("AboutPanel", "Program for replacing backgrounds in Zoran`s Vaddis\u00AE DVDs.", 2, 480, 325, 17);
    row("VersionPanel", "v 2.2b5", 328, 480, 41, 17);
  }
  void controlsStandAtTheirPlaces() {
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    TestWindow t;
    QWidget* control = t.Control(QTest::currentDataTag());
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), t.window.get());
    QCOMPARE(control->geometry(), place);
    QCOMPARE(Caption(control), caption);
  }

  void optionsSitInTheirGroups_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("checked");
    const auto row = [](const char* name, const char* group, const char* caption, bool checked) {
      QTest::newRow(name) << QString::fromLatin1(group) << QString::fromLatin1(caption) << checked;
    };
    row("Color24BitButton", "ColorGroup", "24-bit color", true);
    row("Color256Button", "ColorGroup", "256 colors", false);
    row("Color16Button", "ColorGroup", "16 colors", false);
    row("GreyscaleCheckBox", "ColorGroup", "Greyscale", false);
    row("NoRotateButton", "OrientationGroup", "no rotate", true);
    row("Rotate90Button", "OrientationGroup", "Rotate 90", false);
    row("Rotate180Button", "OrientationGroup", "Rotate 180", false);
    row("Rotate270Button", "OrientationGroup", "Rotate 270", false);
    row("HMirrorCheckBox", "OrientationGroup", "H. mirroring", false);
    row("VMirrorCheckBox", "OrientationGroup", "V. mirroring", false);
  }
  void optionsSitInTheirGroups() {
    QFETCH(QString, group);
    QFETCH(QString, caption);
    QFETCH(bool, checked);
    TestWindow t;
    auto* option = t.window->findChild<QAbstractButton*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(option);
    QCOMPARE(option->parentWidget()->objectName(), group);
    QCOMPARE(option->text(), caption);
    QCOMPARE(option->isChecked(), checked);
    QVERIFY(option->parentWidget()->rect().contains(option->geometry()));
  }

  void onlyOpenFirmwareWorksAtStartUp() {
    TestWindow t;
    QVERIFY(t.Control("OpenFirmwareButton")->isEnabled());
    for (const char* name : {"PictureGrid", "OpenImageButton", "ReplaceButton", "UseSpareCheckBox", "ColorGroup", "OrientationGroup"})
      QVERIFY2(!t.Control(name)->isEnabled(), name);
    QVERIFY(t.window->controls().use_spare->isChecked());
    QCOMPARE(t.window->controls().progress->value(), 0);
    QCOMPARE(t.Grid()->rowCount(), 1);  // the header row and one empty row
    QVERIFY(t.Cell(0, 1).isEmpty());
    QVERIFY(t.Log().isEmpty());
    QVERIFY(t.prompter->dialogs.empty());
  }

  // The desktop's font may be larger than the one the places were drawn for:
  // every text still fits its control.
  void everyTextFitsItsPlace() {
    TestWindow t;
    for (QWidget* widget : t.window->findChildren<QWidget*>()) {
      if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QLabel*>(widget) &&
          !qobject_cast<QGroupBox*>(widget))
        continue;
      const QString text = Caption(widget);
      if (text.isEmpty()) continue;
      const QSize hint = widget->sizeHint();
      QVERIFY2(hint.width() <= widget->width() && hint.height() <= widget->height() + 1,
               qPrintable(widget->objectName() + ": " + text));
      QVERIFY(widget->font().pointSizeF() >= 6);
    }
  }

  void gridHasItsColumnsAndSelectsWholeRows() {
    TestWindow t;
    QTableWidget* grid = t.Grid();
    const QStringList headers{"N", "Picture", "Address", "Length", "Spare"};
    const int widths[] = {15, 175, 65, 100, 100};
    QCOMPARE(grid->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
      QCOMPARE(grid->horizontalHeaderItem(column)->text(), headers[column]);
      QCOMPARE(grid->columnWidth(column), widths[column]);
    }
    QVERIFY(grid->horizontalHeader()->isVisible());
    QVERIFY(!grid->verticalHeader()->isVisible());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(grid->showGrid());
    QCOMPARE(grid->toolTip(), QStringLiteral("DobleClick to view the image"));
    QVERIFY(grid->rowHeight(0) >= 15);
  }

  void popupMenuHoldsItsThreeItems() {
    TestWindow t;
    QStringList texts, names;
    for (QAction* action : t.window->controls().popup->actions()) {
      texts << action->text();
      names << action->objectName();
    }
    QCOMPARE(texts, (QStringList{"View", "Save MPEG video", "Save TGA picture"}));
    QCOMPARE(names, (QStringList{"ViewAction", "SaveVideoAction", "SaveTgaAction"}));
  }

  void logShowsLimeText() {
    TestWindow t;
    const QPlainTextEdit* log = t.window->controls().log;
    QVERIFY(log->isReadOnly());
    QCOMPARE(log->palette().color(QPalette::Text), QColor(0x00, 0xFF, 0x00));
    QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }

  void panelClickShowsTheAboutBox() {
    TestWindow t;
    QCOMPARE(t.Control("AboutPanel")->toolTip(), QStringLiteral("Click to view info"));
    QTest::mouseClick(t.Control("AboutPanel"), Qt::LeftButton);
    QCOMPARE(t.prompter->messages.size(), size_t{1});
    const auto& about = t.prompter->messages.front();
    QCOMPARE(about.caption, QStringLiteral("About"));
    QCOMPARE(about.icon, MessageIcon::Information);
    const QStringList lines = about.text.split(QLatin1Char('\n'));
    QVERIFY(lines.front().contains(QStringLiteral("Mirvane")) && lines.front().contains(QStringLiteral("v2.2")));
    QVERIFY(lines.contains(QStringLiteral("  This program allows to replace backgrounds in firmwares of DVD players")));
    QVERIFY(lines.contains(QStringLiteral("based on Zoran Vaddis chips.")));
    QVERIFY(lines.contains(QStringLiteral("  This program uses functionality of some external programs.")));
    QVERIFY(lines.contains(
        QStringLiteral("I wish to tell thanks authors for good work and possibility of free use of their programs.")));
    QCOMPARE(lines[2], QString());  // after the warranty sentence
    for (const char* program : {"jpeg2yuv", "yuvscaler", "mpeg2enc", "mpeg2decode", "xvid_encraw", "PictView32", "pvw32con"})
      QVERIFY2(about.text.contains(QLatin1String(program)), program);
  }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
