// The main window as it opens: every control at its place with its caption
// and initial state, the grid's columns, the popup menu, the About box.

#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QClipboard>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextLayout>
#include <cstring>

#include "gui/ElidedPanel.h"
#include "gui/LogView.h"
#include "gui/ModalPrompter.h"
#include "gui/ResultDialog.h"
#include "gui/ThumbnailCell.h"
#include "gui/TestWindow.h"

using mirvane::MessageIcon;
using mirvane::qt::LogView;
using mirvane::qt::test::TestWindow;

namespace {

// Every control of the four steps, the log and the status line.
constexpr const char* kControls[] = {
    "Label1",         "Label2",          "Label3",        "Label4",           "OpenFirmwareButton",
    "FirmwarePanel",  "ProgressBar",     "RadioGroup1",   "PictureGrid",      "OpenImageButton",
    "SourcePanel",    "ReplaceButton",   "UseSpareCheckBox", "ColorGroup",    "OrientationGroup",
    "LogLabel",       "LogView",         "AboutPanel",    "StatusText",       "VersionPanel"};

// A control's place in the window's coordinates.
QRect Place(const TestWindow& t, const char* name) {
  // Mapping to the window lets controls with different parents be compared with each other. An
  // unknown name ends the whole run, since no later check could mean anything.
  QWidget* control = t.Control(name);
  if (!control) qFatal("no control %s", name);
  return QRect(control->mapTo(t.window.get(), QPoint(0, 0)), control->size());
}

// Widgets of other kinds give a null string, which compares equal to the empty caption expected
// for controls such as the progress bar.
QString Caption(QWidget* widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  return {};
}

}  // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to get its rows.
// Tests build their own TestWindow, so no window state passes from one to the next. The window's
// prompter records dialogs and messages for the tests to read; the two tests that need real
// dialogs create a ModalPrompter themselves.
class MainWindowTest : public QObject {
  Q_OBJECT

  mirvane::test::TempDir files;

 private slots:
  // A desktop with a larger font: MIRVANE_TEST_FONT_SCALE scales the
  // application's font before any window exists.
  void initTestCase() {
    // An unset or unreadable variable converts to 0 and leaves the font alone. A value of 1.5
    // would turn a 10 point font into 15 points.
    const double scale = qEnvironmentVariable("MIRVANE_TEST_FONT_SCALE").toDouble();
    if (scale <= 0) return;
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * scale);
    QApplication::setFont(font);
  }

  void windowIsResizableAndTitled() {
    TestWindow t;
    QCOMPARE(t.window->windowTitle(), QStringLiteral("Zoran Mirvane"));
    // A window of fixed size would have equal minimum and maximum sizes.
    QVERIFY(t.window->minimumWidth() < t.window->maximumWidth());
    QVERIFY(t.window->minimumHeight() < t.window->maximumHeight());
    QVERIFY(t.window->width() >= t.window->minimumWidth());
    QVERIFY(t.window->height() >= t.window->minimumHeight());
  }

  void controlsKeepTheirCaptions_data() {
    QTest::addColumn<QString>("caption");
    // The row's name is also the control's object name: the test looks the control up by its
    // current data tag.
    const auto row = [](const char* name, const char* caption) { QTest::newRow(name) << QString::fromUtf8(caption); };
    row("Label1", "1.");
    row("Label2", "2.");
    row("Label3", "3.");
    row("Label4", "4.");
    row("OpenFirmwareButton", "Open Firmware file");
    row("FirmwarePanel", "");
    row("ProgressBar", "");
    row("RadioGroup1", "Choose the picture you want to replace");
    row("PictureGrid", "");
    row("OpenImageButton", "Open Image file");
    row("SourcePanel", "");
    row("ReplaceButton", "Replace Image");
    row("UseSpareCheckBox", "Use Spare space");
    row("ColorGroup", "Color control");
    row("OrientationGroup", "Orientation");
    row("LogLabel", "Processing log:");
    row("LogView", "");
    row("AboutPanel", "Program for replacing backgrounds in Zoran`s Vaddis\u00AE DVDs.");
    // The version macro is a string literal joined to the prefix at compile time, so the expected
    // text follows the build's version.
    row("VersionPanel", "v " MIRVANE_VERSION);
  }
  void controlsKeepTheirCaptions() {
    QFETCH(QString, caption);
    TestWindow t;
    QWidget* control = t.Control(QTest::currentDataTag());
    QVERIFY(control);
    QVERIFY(control->isVisible());
    QCOMPARE(Caption(control), caption);
  }

  // The four steps from top to bottom, each step's button left of what it
  // fills, at the start size and when the window is as small as it gets.
  void controlsStandInTheirOrder_data() {
    QTest::addColumn<bool>("least");
    QTest::newRow("start size") << false;
    QTest::newRow("least size") << true;
  }
  void controlsStandInTheirOrder() {
    QFETCH(bool, least);
    TestWindow t;
    if (least) t.window->resize(t.window->minimumSize());
    // A resize takes effect in the layout through events, so they are processed before any place
    // is read.
    QCoreApplication::processEvents();
    const auto place = [&](const char* name) { return Place(t, name); };
    // A failed check inside this lambda returns from the lambda alone. The test is marked as
    // failed, but the pairs after it are still checked. The bottom of a QRect is its last row of
    // pixels, so the strict comparison means the two share no row.
    const auto above = [&](const char* upper, const char* lower) {
      QVERIFY2(place(upper).bottom() < place(lower).top(), qPrintable(QStringLiteral("%1 above %2").arg(upper, lower)));
    };
    // Being further left is not enough: the second check also wants some shared height, so a
    // control placed left but on another line fails.
    const auto left_of = [&](const char* left, const char* right) {
      QVERIFY2(place(left).right() < place(right).left(), qPrintable(QStringLiteral("%1 left of %2").arg(left, right)));
      // side by side: their heights overlap
      QVERIFY2(place(left).top() <= place(right).bottom() && place(right).top() <= place(left).bottom(),
               qPrintable(QStringLiteral("%1 beside %2").arg(left, right)));
    };
    left_of("Label1", "OpenFirmwareButton");
    left_of("OpenFirmwareButton", "FirmwarePanel");
    above("FirmwarePanel", "ProgressBar");
    above("ProgressBar", "RadioGroup1");
    above("OpenFirmwareButton", "RadioGroup1");
    // The grid lies inside this group, so the order of the steps is checked with the group's
    // outline rather than the grid's.
    QVERIFY(place("RadioGroup1").contains(place("PictureGrid")));
    above("RadioGroup1", "OpenImageButton");
    left_of("Label3", "OpenImageButton");
    left_of("OpenImageButton", "SourcePanel");
    above("OpenImageButton", "ReplaceButton");
    above("SourcePanel", "ColorGroup");
    left_of("Label4", "ReplaceButton");
    above("ReplaceButton", "UseSpareCheckBox");
    left_of("ReplaceButton", "ColorGroup");
    left_of("ColorGroup", "OrientationGroup");
    above("UseSpareCheckBox", "LogLabel");
    above("OrientationGroup", "LogLabel");
    above("LogLabel", "LogView");
    above("LogView", "AboutPanel");
    left_of("AboutPanel", "StatusText");
    left_of("StatusText", "VersionPanel");
  }

  // However small the window is made, every control is inside it, as large
  // as it needs, and none covers another.
  void everyControlStaysWholeAtTheLeastSize_data() {
    QTest::addColumn<QSize>("request");
    // A default QSize is invalid, which the test takes as "do not resize".
    QTest::newRow("start size") << QSize();
    // Smaller than the window allows, so Qt holds the window at its minimum size, whatever that is
    // with the current font.
    QTest::newRow("least size") << QSize(1, 1);
    QTest::newRow("large") << QSize(1600, 1200);
  }
  void everyControlStaysWholeAtTheLeastSize() {
    QFETCH(QSize, request);
    TestWindow t;
    if (request.isValid()) t.window->resize(request);
    QCoreApplication::processEvents();
    const QRect window = t.window->rect();
    for (const char* name : kControls) {
      QWidget* control = t.Control(name);
      const QRect place = Place(t, name);
      QVERIFY2(!place.isEmpty() && window.contains(place), name);
      // Compared with the control's own least size and not with fixed numbers, so the check holds
      // at any font size.
      const QSize least = control->minimumSizeHint();
      QVERIFY2(control->width() >= least.width() && control->height() >= least.height(),
               qPrintable(QStringLiteral("%1: %2x%3 for at least %4x%5")
                              .arg(QLatin1String(name)).arg(control->width()).arg(control->height())
                              .arg(least.width()).arg(least.height())));
    }
    for (const char* a : kControls)
      for (const char* b : kControls) {
        // Comparing the names takes each pair once and skips a control paired with itself.
        // RadioGroup1 is left out because it contains PictureGrid and would overlap it by design.
        if (std::strcmp(a, b) >= 0 || std::strcmp(a, "RadioGroup1") == 0 || std::strcmp(b, "RadioGroup1") == 0) continue;
        QVERIFY2(!Place(t, a).intersects(Place(t, b)), qPrintable(QStringLiteral("%1 covers %2").arg(a, b)));
      }
    QVERIFY(t.window->controls().menu_bar->isVisible());
    QVERIFY(t.window->controls().menu_bar->geometry().bottom() < Place(t, "OpenFirmwareButton").top());
  }

  void gridAndLogTakeTheRoomTheWindowGains() {
    TestWindow t;
    QCoreApplication::processEvents();
    // Taken before the resize, as the sizes to compare with. The lambda is called on the spot so
    // that the map can be const.
    const auto before = [&] {
      std::map<QString, QSize> sizes;
      for (const char* name : kControls) sizes[QLatin1String(name)] = t.Control(name)->size();
      return sizes;
    }();
    t.window->resize(t.window->size() + QSize(300, 240));
    QCoreApplication::processEvents();
    for (const char* name : {"PictureGrid", "LogView"}) {
      // The window grows by 240 pixels in height, which the grid and the log share: each must gain
      // more than 60. Both span the full width, so each must gain all 300 pixels of it.
      QVERIFY2(t.Control(name)->height() > before.at(QLatin1String(name)).height() + 60, name);
      QVERIFY2(t.Control(name)->width() >= before.at(QLatin1String(name)).width() + 300, name);
    }
    // These controls must keep their height exactly; if one grew, it would take room from the grid
    // and the log.
    for (const char* name : {"OpenFirmwareButton", "OpenImageButton", "ReplaceButton", "FirmwarePanel", "SourcePanel",
                             "ProgressBar", "ColorGroup", "OrientationGroup", "AboutPanel"})
      QCOMPARE(t.Control(name)->height(), before.at(QLatin1String(name)).height());
    QVERIFY(t.Control("FirmwarePanel")->width() > before.at(QStringLiteral("FirmwarePanel")).width());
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
    // The row's tag is the option's object name. The options are not in kControls, so they are
    // looked up in the window directly.
    auto* option = t.window->findChild<QAbstractButton*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(option);
    QCOMPARE(option->parentWidget()->objectName(), group);
    QCOMPARE(option->text(), caption);
    QCOMPARE(option->isChecked(), checked);
    // A widget's geometry is given in its parent's coordinates, so it can be compared with the
    // parent's rect without mapping.
    QVERIFY(option->parentWidget()->rect().contains(option->geometry()));
  }

  void onlyOpenFirmwareWorksAtStartUp() {
    TestWindow t;
    QVERIFY(t.Control("OpenFirmwareButton")->isEnabled());
    // These wait for an analysis or a replacement image, so a click on them at start-up must do
    // nothing.
    for (const char* name : {"PictureGrid", "OpenImageButton", "ReplaceButton", "UseSpareCheckBox", "ColorGroup", "OrientationGroup"})
      QVERIFY2(!t.Control(name)->isEnabled(), name);
    // The box is checked although it is disabled: its default is already in place when it becomes
    // available.
    QVERIFY(t.window->controls().use_spare->isChecked());
    QCOMPARE(t.window->controls().progress->value(), 0);
    QCOMPARE(t.Grid()->rowCount(), 1);  // the header row and one empty row
    QVERIFY(t.Cell(0, 1).isEmpty());
    QVERIFY(t.Log().isEmpty());
    QVERIFY(t.prompter->dialogs.empty());
  }

  // At the desktop's font, whatever its size, every text fits its control at
  // the start size, and no control's font is made smaller than it.
  void everyTextFitsItsPlace() {
    TestWindow t;
    QCoreApplication::processEvents();
    // Goes through all descendants and not just kControls, so a button, label or group added later
    // is checked without being listed here.
    for (QWidget* widget : t.window->findChildren<QWidget*>()) {
      if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QLabel*>(widget) &&
          !qobject_cast<QGroupBox*>(widget))
        continue;
      const QString text = Caption(widget);
      // A hidden control (Cancel, while no command runs) has no place yet.
      if (text.isEmpty() || !widget->isVisibleTo(t.window.get())) continue;
      // A group's own size hint is its content's; its least size holds the title.
      const QSize hint = qobject_cast<QGroupBox*>(widget) ? widget->minimumSizeHint() : widget->sizeHint();
      // One pixel of height is tolerated, none of width, because a text that is too wide would
      // lose letters.
      QVERIFY2(hint.width() <= widget->width() && hint.height() <= widget->height() + 1,
               qPrintable(widget->objectName() + ": " + text));
      // The application's font is the reference, including the scale that initTestCase may have
      // applied.
      QVERIFY2(widget->font().pointSizeF() >= QApplication::font().pointSizeF(), qPrintable(widget->objectName()));
    }
  }

  void gridHasItsColumnsAndSelectsWholeRows() {
    TestWindow t;
    QTableWidget* grid = t.Grid();
    const QStringList headers{"N", "Picture", "Address", "Length", "Spare"};
    // Least widths, not exact ones: a larger font may widen a column, so the loop checks with >=.
    const int widths[] = {15, 175, 65, 100, 100};
    QCOMPARE(grid->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
      QCOMPARE(grid->horizontalHeaderItem(column)->text(), headers[column]);
      QVERIFY(grid->columnWidth(column) >= widths[column]);
    }
    // The widest texts fit their columns at the desktop's font, and the start
    // size shows every column.
    const QFontMetrics metrics(grid->font());
    // The sample texts are long ones for their columns. They are measured in the grid's own font,
    // so the check follows the desktop's font size.
    QVERIFY(grid->columnWidth(1) > metrics.horizontalAdvance(QStringLiteral("MPEG2 Video  720x 576, 29.97 fps")));
    QVERIFY(grid->columnWidth(3) > metrics.horizontalAdvance(QStringLiteral("999999 B (976.56 kB)")));
    QCoreApplication::processEvents();
    // A maximum of 0 means there is nothing to scroll to, so all five columns are in sight.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    QVERIFY(grid->rowHeight(0) > metrics.height());
    QVERIFY(grid->horizontalHeader()->isVisible());
    QVERIFY(!grid->verticalHeader()->isVisible());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(grid->showGrid());
    QCOMPARE(grid->toolTip(), QStringLiteral("DobleClick to view the image"));
    QVERIFY(grid->rowHeight(0) >= 15);
  }

  // The three items, then the desktop's player.
  void popupMenuHoldsItsItems() {
    TestWindow t;
    QStringList texts, names;
    // The separator is an action too. It has no text and no object name, which gives the empty
    // fourth entry in both lists.
    for (QAction* action : t.window->controls().popup->actions()) {
      texts << action->text();
      names << action->objectName();
    }
    QCOMPARE(texts, (QStringList{"View", "Save MPEG video", "Save TGA picture", "", "Open in video player"}));
    QCOMPARE(names, (QStringList{"ViewAction", "SaveVideoAction", "SaveTgaAction", "", "OpenInPlayerAction"}));
  }

  // The menu bar's menus and items in their order, with their keys; the
  // Picture menu holds the popup's own actions.
  void menuBarHoldsTheCommands() {
    TestWindow t;
    const auto& c = t.window->controls();
    QStringList menus;
    for (QAction* menu : c.menu_bar->actions()) menus << menu->text();
    QCOMPARE(menus, (QStringList{"&File", "&Picture", "&Help"}));
    // Separators are dropped, so the comparisons below cover the commands and their order but not
    // the grouping.
    const auto items = [&](int menu) {
      QList<QAction*> actions;
      for (QAction* action : c.menu_bar->actions()[menu]->menu()->actions())
        if (!action->isSeparator()) actions << action;
      return actions;
    };
    // Compares pointers, so each entry must be the very action the window keeps in its controls
    // and not merely one with the same text. The submenu of recent files appears through its own
    // menu action.
    QCOMPARE(items(0), (QList<QAction*>{c.open_firmware_action, c.open_image_action, c.replace_action,
                                        c.show_result_action, c.recent_menu->menuAction(), c.restore_action,
                                        c.quit_action}));
    QCOMPARE(items(1), (QList<QAction*>{c.view_item, c.save_video_item, c.save_picture_item, c.open_player_item}));
    QCOMPARE(items(2), (QList<QAction*>{c.help_action, c.about_action}));
    QCOMPARE(c.open_firmware_action->shortcut(), QKeySequence(QKeySequence::Open));
    // Some platforms define no standard key for Quit. The sequence is then empty and Ctrl+Q is
    // expected instead.
    QCOMPARE(c.quit_action->shortcut(), QKeySequence(QKeySequence::Quit).isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q)
                                                                                  : QKeySequence(QKeySequence::Quit));
    QCOMPARE(c.help_action->shortcut(), QKeySequence(QKeySequence::HelpContents));
    QCOMPARE(c.about_action->text(), QStringLiteral("&About Mirvane"));
    // Every item has a mnemonic, one per menu; the items that open a dialog
    // end with an ellipsis, the others do not.
    const QList<QAction*> opening_a_dialog = {c.open_firmware_action, c.open_image_action, c.save_video_item,
                                              c.save_picture_item, c.restore_action};
    for (QAction* menu : c.menu_bar->actions()) {
      QVERIFY2(menu->text().contains(QLatin1Char('&')), qPrintable(menu->text()));
      QList<QChar> mnemonics;
      for (QAction* item : menu->menu()->actions()) {
        if (item->isSeparator()) continue;
        const qsizetype amp = item->text().indexOf(QLatin1Char('&'));
        QVERIFY2(amp >= 0 && amp + 1 < item->text().size(), qPrintable(item->text()));
        // Lowercased because mnemonics ignore case: "&Save" and "re&store" would both claim S in
        // one menu.
        const QChar key = item->text()[amp + 1].toLower();
        QVERIFY2(!mnemonics.contains(key), qPrintable(item->text()));
        mnemonics << key;
        // Checked in both directions: an item in the list must end with the single character
        // U+2026, and an item outside it must not. The next check rejects three separate dots.
        QCOMPARE(item->text().endsWith(QChar(0x2026)), opening_a_dialog.contains(item));
        QVERIFY2(!item->text().endsWith(QLatin1String("...")), qPrintable(item->text()));
      }
    }
    // Ctrl+S and Ctrl+P save and print a document; nothing here does either.
    for (QAction* action : t.window->findChildren<QAction*>()) {
      QVERIFY2(action->shortcut() != QKeySequence(QKeySequence::Save), qPrintable(action->objectName()));
      QVERIFY2(action->shortcut() != QKeySequence(QKeySequence::Print), qPrintable(action->objectName()));
    }
    // Each key starts one command only.
    QList<QKeySequence> keys;
    for (QAction* action : t.window->findChildren<QAction*>()) {
      // Actions without a key would all compare equal to each other, so they are passed over.
      if (action->shortcut().isEmpty()) continue;
      QVERIFY2(!keys.contains(action->shortcut()), qPrintable(action->shortcut().toString()));
      keys << action->shortcut();
    }
  }

  // A button and its menu item show one enabled state: the commands set it
  // once for both.
  void buttonsFollowTheirMenuItems() {
    TestWindow t;
    const auto& c = t.window->controls();
    // Each action is paired with the button that starts the same command. A new command with both
    // needs a line here to be covered.
    const std::pair<QAction*, QWidget*> pairs[] = {{c.open_firmware_action, c.open_firmware},
                                                   {c.open_image_action, c.open_image},
                                                   {c.replace_action, c.replace}};
    QVERIFY(c.open_firmware_action->isEnabled());
    for (auto [action, button] : pairs) QCOMPARE(button->isEnabled(), action->isEnabled());
    // Enabled through ops(), the way the commands do it. One call must reach both the button and
    // the menu item.
    t.window->ops().SetEnabled(mirvane::Control::OpenImageButton, true);
    QVERIFY(c.open_image_action->isEnabled() && c.open_image->isEnabled());
    t.window->ops().SetEnabled(mirvane::Control::ReplaceButton, true);
    QVERIFY(c.replace_action->isEnabled() && c.replace->isEnabled());
    // Switched back off as well, since a link that only ever enables would pass the checks above.
    t.window->ops().SetEnabled(mirvane::Control::ReplaceButton, false);
    QVERIFY(!c.replace_action->isEnabled() && !c.replace->isEnabled());
    const QList<QAction*> picture_items = {c.view, c.save_video, c.save_picture, c.open_player,
                                           c.view_item, c.save_video_item, c.save_picture_item, c.open_player_item};
    for (QAction* action : picture_items) QVERIFY(!action->isEnabled());
    // One control stands for all eight actions: the four of the popup and the four of the Picture
    // menu follow the grid's state.
    t.window->ops().SetEnabled(mirvane::Control::PictureGrid, true);
    for (QAction* action : picture_items) QVERIFY(action->isEnabled());
  }

  // Keys reach the commands through the same guard as the buttons.
  void shortcutsStartTheirCommands() {
    TestWindow t;
    // Qt delivers shortcuts only in the active window, so the test activates the window and waits
    // until that has happened before it sends keys.
    QApplication::setActiveWindow(t.window.get());
    QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
    QTest::keySequence(t.window.get(), QKeySequence::Open);
    // The prompter records the request and opens nothing, so the key press returns at once and the
    // next key can follow.
    QCOMPARE(t.prompter->dialogs.size(), size_t{1});
    QCOMPARE(t.prompter->dialogs.front().dialog, mirvane::Dialog::OpenFirmware);
    // F1 hands the manual to the desktop's viewer: the README.
    QTest::keySequence(t.window.get(), QKeySequence::HelpContents);
    QCOMPARE(t.prompter->opened.size(), size_t{1});
    QVERIFY2(t.prompter->opened.front().endsWith(QLatin1String("README.md")), qPrintable(t.prompter->opened.front()));
    QVERIFY(QFileInfo::exists(t.prompter->opened.front()));
    QVERIFY(t.prompter->messages.empty());
    t.window->controls().about_action->trigger();
    QCOMPARE(t.prompter->abouts, 1);
    // Disabled before an analysis: no dialog.
    QTest::keySequence(t.window.get(), t.window->controls().open_image_action->shortcut());
    // Still the one dialog from the Open key: a disabled action does not react to its shortcut.
    QCOMPARE(t.prompter->dialogs.size(), size_t{1});
    // Comes last because it closes the window, after which no key would arrive.
    QTest::keySequence(t.window.get(), t.window->controls().quit_action->shortcut());
    QVERIFY(!t.window->isVisible());
  }

  // The real dialogs: each file dialog is titled by what it does, and the
  // About box shows the program's icon and a link to its home. Each is read
  // and closed as soon as it is up.
  // After the analysis every row shows its picture's thumbnail at the TV's
  // shape (4:3 here), inside its row and before its text, which keeps its
  // column and fits beside it; the grid is drawn with it.
  void thumbnailsSitInsideTheirRowsBesideTheirTexts() {
    TestWindow t;
    t.Analyse(mirvane::qt::test::TwoPictureFirmware(files, "thumbs.bin"));
    QTableWidget* grid = t.Grid();
    QCOMPARE(grid->rowCount(), 2);
    const int height = mirvane::qt::ThumbnailHeight(grid->font());
    const QFontMetrics metrics(grid->font());
    // The column must hold the thumbnail's room and the longest text side by side, so the two
    // widths are added.
    QVERIFY(grid->columnWidth(mirvane::qt::kThumbnailColumn) >=
            mirvane::qt::ThumbnailRoom(grid->font()) +
                metrics.horizontalAdvance(QStringLiteral("MPEG2 Video  720x 576, 29.97 fps")));
    for (int row = 0; row < 2; ++row) {
      const QPixmap thumbnail = grid->item(row, mirvane::qt::kThumbnailColumn)->data(mirvane::qt::kThumbnailRole).value<QPixmap>();
      QVERIFY2(!thumbnail.isNull(), qPrintable(QString::number(row)));
      // The pixmap may hold more pixels on a dense screen. Its size without the pixel ratio is the
      // one to compare with the row and the font.
      const QSize shown = thumbnail.deviceIndependentSize().toSize();
      QCOMPARE(shown.height(), height);
      // Allows one pixel of rounding in the width: at a height of 30 the exact width is 40, 41 is
      // off by 3 and passes, and 42 is off by 6 and fails.
      QVERIFY2(std::abs(shown.width() * 3 - height * 4) <= 3, qPrintable(QString::number(shown.width())));
      QVERIFY(grid->rowHeight(row) >= height + 2);
      // With another ratio the thumbnail would be scaled again when drawn and look blurred.
      QVERIFY(thumbnail.devicePixelRatio() == grid->devicePixelRatioF());
    }
    QCOMPARE(t.Cell(0, 1), QStringLiteral("MPEG2 Video  176x 144, 25.00 fps"));
    // Drawn: the thumbnail's place in the grid holds the picture's colours,
    // not the cell's plain background.
    t.window->resize(t.window->sizeHint());
    QCoreApplication::processEvents();
    // The rectangle is in the viewport's coordinates, so the viewport is grabbed and not the grid,
    // whose header would shift it.
    const QRect cell = grid->visualRect(grid->model()->index(1, mirvane::qt::kThumbnailColumn));
    const QImage drawn = grid->viewport()->grab(cell).toImage();
    QSet<QRgb> colours;
    // Looks only at the left third of the cell, where the thumbnail stands before the text. More
    // than 20 different colours there point to a picture and not to a plain background.
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width() / 3; ++x) colours.insert(drawn.pixel(x, y));
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
  }

  // The result before writing, in the real dialog: Write writes; Escape and
  // the close button are Cancel. The pictures fit on the screen.
  void resultDialogWritesOnlyOnWrite() {
    TestWindow t;
    // The window's own prompter only records, so the real one is created here with the window as
    // its parent.
    mirvane::qt::ModalPrompter real(t.window.get());
    // The result is 4:3 and the photo below is 16:9, so a picture shown in the other's shape would
    // fail the checks on proportions.
    QImage result(768, 576, QImage::Format_RGB32);
    result.fill(Qt::darkBlue);
    QImage photo(1600, 900, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    const QString summary = QStringLiteral("16,147 of 18,000 bytes of the room; in place");
    enum class Act { Write, Escape, Close };
    for (Act act : {Act::Write, Act::Escape, Act::Close}) {
      bool seen = false;
      // ConfirmResult does not return until its dialog closes, so the checks are queued beforehand
      // and run from the dialog's own event loop. The lambda also has to close the dialog, in the
      // way the current round asks for.
      QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<mirvane::qt::ResultDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("ResultSummary"))->text(), summary);
        auto* shown = dialog->findChild<QLabel*>(QStringLiteral("ResultPicture"));
        auto* beside = dialog->findChild<QLabel*>(QStringLiteral("PhotoPicture"));
        QVERIFY(shown && beside);
        QCOMPARE(shown->height(), beside->height());
        // One pixel of width changes the left side by 3, so this allows one pixel of rounding. For
        // the photo one pixel counts 9: at a height of 270, 480 x 9 equals 270 x 16.
        QVERIFY(std::abs(shown->width() * 3 - shown->height() * 4) <= 3);   // 4:3 as the TV shows it
        QVERIFY(std::abs(beside->width() * 9 - beside->height() * 16) <= 9);  // the photo's own shape
        QVERIFY(dialog->frameGeometry().height() <= dialog->screen()->availableGeometry().height());
        // As the default button, Write is also what the Enter key presses.
        QVERIFY(dialog->write_button()->isDefault());
        if (act == Act::Write) QTest::mouseClick(dialog->write_button(), Qt::LeftButton);
        else if (act == Act::Escape) QTest::keyClick(dialog, Qt::Key_Escape);
        else dialog->close();
      });
      const bool written = real.ConfirmResult(result, photo, summary);
      // Without this a round in which the queued checks never met the dialog could pass unnoticed.
      QVERIFY(seen);
      QCOMPARE(written, act == Act::Write);
    }
  }

  void realDialogsCarryTheirTitlesAndTheAboutBoxItsIcon() {
    TestWindow t;
    mirvane::qt::ModalPrompter real(t.window.get());
    QString title;
    // Has to be called before each dialog, since the dialog call blocks, and once per dialog,
    // since the timer fires a single time. It leaves the dialog's title in title.
    const auto close_when_up = [&title] {
      QTimer::singleShot(0, [&title] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        title = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
          // For a message box the title is joined with 1 or 0 for having an icon and with the
          // text, as in "About|1|Mirvane...", so one string carries all three.
          title += QLatin1Char('|') + QString::number(!box->iconPixmap().isNull()) + QLatin1Char('|') + box->text();
        }
        modal->close();
      });
    };
    close_when_up();
    // A dialog closed without a choice must give no file.
    QVERIFY(!real.OpenFile(mirvane::Dialog::OpenFirmware, {QStringLiteral("All files (*)")}, QString()));
    QCOMPARE(title, QStringLiteral("Open Firmware"));
    close_when_up();
    QVERIFY(!real.SaveFile(mirvane::Dialog::SaveTga, {QStringLiteral("All files (*)")}, QString()));
    QCOMPARE(title, QStringLiteral("Save Picture as TGA"));
    close_when_up();
    real.ShowAbout(QStringLiteral("Mirvane\nHome: https://example.org/home"), QStringLiteral("About"));
    QVERIFY2(title.startsWith(QStringLiteral("About|1|")), qPrintable(title));
    // The text passed in holds a plain address; the box must have turned it into a link that can
    // be clicked.
    QVERIFY2(title.contains(QStringLiteral("<a href=\"https://example.org/home\">")), qPrintable(title));
  }

  void logShowsLimeText() {
    TestWindow t;
    const LogView* log = t.window->controls().log;
    QCOMPARE(log->palette().color(QPalette::Text), QColor(0x00, 0xFF, 0x00));
    QCOMPARE(log->palette().color(QPalette::Base), QColor(Qt::black));
    // With the bar always shown, the width left for text does not change when the log starts to
    // overflow.
    QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }

  // A log line longer than the log is one screen line, reached by scrolling
  // sideways.
  void logKeepsEachLineOnOneLine() {
    TestWindow t;
    LogView* log = t.window->controls().log;
    // 200 characters, chosen to be wider than the log. The check further down confirms that it
    // really is at the current font.
    const QString separator(200, QLatin1Char('='));
    t.window->ops().Log(separator.toStdString());
    t.window->ops().Log("stream found at 0x00035820 - 0x0003F7FF, 40928 bytes");
    // Logged lines are collected and shown in batches, so they are flushed before they are
    // counted.
    t.window->ops().FlushLog();
    QCoreApplication::processEvents();
    QVERIFY(log->fontMetrics().horizontalAdvance(separator) > log->viewport()->width());
    QCOMPARE(log->LineCount(), 2);
    QCOMPARE(log->Line(0), separator);
    // The sideways range must cover at least the part of the line that does not fit, or its end
    // could not be reached.
    QVERIFY(log->horizontalScrollBar()->maximum() >= log->fontMetrics().horizontalAdvance(separator) -
                                                          log->viewport()->width());
  }

  // Lines come in batches, but every line arrives, in order, and all of them
  // before a box is shown; the newest is in sight.
  void logShowsEveryLineBeforeABox() {
    TestWindow t;
    LogView* log = t.window->controls().log;
    for (int k = 0; k < 5000; ++k) t.window->ops().Log("line " + std::to_string(k));
    // Nothing flushes the log here and no events are processed: showing the message must itself
    // bring out all waiting lines first.
    t.window->ops().ShowMessage("text", "caption", mirvane::MessageIcon::Information);
    QCOMPARE(log->LineCount(), 5000);
    QCOMPARE(log->Line(0), QStringLiteral("line 0"));
    QCOMPARE(log->Line(4999), QStringLiteral("line 4999"));
    QVERIFY(log->verticalScrollBar()->maximum() > 0);
    // The bar stands at its maximum, so the view has followed the newest line. The check above
    // makes sure there was something to scroll.
    QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
  }

  // Lines are copied whole: the selected ones, or the whole log.
  void logCopiesLines() {
    TestWindow t;
    LogView* log = t.window->controls().log;
    // "second" appears twice on purpose: lines are told apart by position, and equal neighbours
    // must both be copied.
    log->AppendLines({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("second"),
                      QStringLiteral("third")});
    // Nothing is selected yet, so the whole log is copied.
    log->Copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first\nsecond\nsecond\nthird"));
    // Back to the top, so that the heights used below fall on the lines counted from the first.
    log->verticalScrollBar()->setValue(0);
    const int line = log->LineHeight();
    // Aims at the middle of a line. With a line height of 16 the press is at 4 + 16 + 8 = 28, in
    // the second line, and the move below ends at 4 + 32 + 8 = 44, in the third.
    QTest::mousePress(log->viewport(), Qt::LeftButton, {}, QPoint(10, 4 + line + line / 2));
    // Built by hand so that it reports the left button as held down, which makes the move a drag
    // that extends the selection.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 4 + 2 * line + line / 2), log->viewport()->mapToGlobal(QPointF(10, 4 + 2 * line + line / 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(log->viewport(), &move);
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second\nsecond"));
  }

  // A long name shows its start and end around an ellipsis, the whole name
  // in the tooltip, and does not widen the window.
  void longNamesAreElidedWithTheWholeNameInTheirTooltip_data() {
    QTest::addColumn<int>("panel");
    // The enum travels through the data table as an int, a type Qt Test already knows, and is cast
    // back in the test.
    QTest::newRow("firmware") << static_cast<int>(mirvane::Panel::Firmware);
    QTest::newRow("replacement") << static_cast<int>(mirvane::Panel::Source);
  }
  void longNamesAreElidedWithTheWholeNameInTheirTooltip() {
    QFETCH(int, panel);
    TestWindow t;
    QCoreApplication::processEvents();
    // Read once the layout has settled, so that a later difference can come only from the long
    // name.
    const QSize size = t.window->size();
    const auto which = static_cast<mirvane::Panel>(panel);
    mirvane::qt::ElidedPanel* shown =
        which == mirvane::Panel::Firmware ? t.window->controls().firmware_panel : t.window->controls().source_panel;

    t.window->ops().SetPanelText(which, "fw.bin");
    // A name that fits is shown whole, without an ellipsis.
    QCOMPARE(shown->ShownText(), QStringLiteral("fw.bin"));

    const QString name = QStringLiteral("Philips_DVP3020_region_free_firmware_dump_2006-11-30_") + QString(60, QLatin1Char('x')) +
                         QStringLiteral("_final.bin");
    t.window->ops().SetPanelText(which, name.toStdString());
    QCoreApplication::processEvents();
    QCOMPARE(t.window->size(), size);
    // The panel keeps the full name as its text and shortens only what it draws, so code that
    // reads the text still gets the whole name.
    QCOMPARE(shown->text(), name);
    QCOMPARE(shown->toolTip(), name);
    const QString visible = shown->ShownText();
    QVERIFY(visible.contains(QChar(0x2026)));
    QVERIFY(visible.startsWith(QStringLiteral("Philips")));
    QVERIFY(visible.endsWith(QStringLiteral("final.bin")));
    // Measured with the panel's own font against the area inside its frame, so the shortened name
    // is not cut off either.
    QVERIFY(shown->fontMetrics().horizontalAdvance(visible) <= shown->contentsRect().width());
  }

  void panelClickShowsTheAboutBox() {
    TestWindow t;
    QCOMPARE(t.Control("AboutPanel")->toolTip(), QStringLiteral("Click to view info"));
    QTest::mouseClick(t.Control("AboutPanel"), Qt::LeftButton);
    // The click is recorded as one message and, further down, as one About box: both counts come
    // from the same call.
    QCOMPARE(t.prompter->messages.size(), size_t{1});
    const auto& about = t.prompter->messages.front();
    QCOMPARE(about.caption, QStringLiteral("About"));
    QCOMPARE(about.icon, MessageIcon::Information);
    // Split into lines because the first, third and last are checked by position and the others
    // only for being there.
    const QStringList lines = about.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.front(), QStringLiteral("Mirvane v" MIRVANE_VERSION));
    QCOMPARE(t.prompter->abouts, 1);  // with the program's icon
    QCOMPARE(lines.back(), QStringLiteral("Home: " MIRVANE_HOME_URL));
    QVERIFY(lines.contains(QStringLiteral("  This program allows to replace backgrounds in firmwares of DVD players")));
    QVERIFY(lines.contains(QStringLiteral("based on Zoran Vaddis chips.")));
    QVERIFY(lines.contains(QStringLiteral("  This program uses functionality of some external programs.")));
    QVERIFY(lines.contains(
        QStringLiteral("I wish to tell thanks authors for good work and possibility of free use of their programs.")));
    QCOMPARE(lines[2], QString());  // after the warranty sentence
    // Searched for in the whole text, since the names stand within longer lines.
    for (const char* program : {"jpeg2yuv", "yuvscaler", "mpeg2enc", "mpeg2decode", "xvid_encraw", "PictView32", "pvw32con"})
      QVERIFY2(about.text.contains(QLatin1String(program)), program);
  }
};

// Supplies main() and the QApplication that the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
