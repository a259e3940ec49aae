// The dialogs' filters in Qt's form: the descriptions as they stand, the
// patterns in the trailing parentheses Qt reads them from.

#include <QtTest>

#include <QComboBox>
#include <QFileDialog>

#include "commands/ChooseReplacement.h"
#include "commands/OpenFirmware.h"
#include "commands/SavePictureAsTga.h"
#include "gui/FileFilter.h"
#include "commands/SavePictureStream.h"

using mirvane::Dialog;
using mirvane::qt::DialogNameFilters;
using mirvane::qt::MatchesFilter;
using mirvane::qt::QtNameFilters;

// A filter string holds descriptions and pattern lists in turn, separated by bars, with semicolons
// between patterns. The tests compare the converted text exactly, so the order of entries and the
// spacing count too.
class FileFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void convertsEachDescriptionAndItsPatterns_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // The capitals follow the whole list as written: first *.bin *.rom, then *.BIN *.ROM.
    QTest::newRow("firmware") << QString::fromLatin1(mirvane::kFirmwareFilter)
                              << QStringList{"Flash binary file (*.bin, *.rom) (*.bin *.rom *.BIN *.ROM)",
                                             "Image file (*.img) (*.img *.IMG)"};
    // The order comes from the pattern list and not from the description, which here names *.jpeg
    // before *.jpg.
    QTest::newRow("image") << QStringLiteral(
        "JPEG picture (*.jpeg; *.jpg)|*.jpg;*.jpeg|Custom MPEG2 video (*.m2v;*.mpg; *.mpeg)|*.m2v;*.mpg;*.mpeg")
                           << QStringList{"JPEG picture (*.jpeg; *.jpg) (*.jpg *.jpeg *.JPG *.JPEG)",
                                          "Custom MPEG2 video (*.m2v;*.mpg; *.mpeg) "
                                          "(*.m2v *.mpg *.mpeg *.M2V *.MPG *.MPEG)"};
    QTest::newRow("tga") << QStringLiteral("Targa Graph Image file (.tga)|*.tga")
                         << QStringList{"Targa Graph Image file (.tga) (*.tga *.TGA)"};
    // Patterns are trimmed, and the second *.a and the empty entry between the semicolons drop
    // out. Capitals come last: *.a adds *.A, while *.B is already in the list. The closing bar
    // starts no further filter.
    QTest::newRow("spaces and repeats") << QStringLiteral("All| *.a ; *.a;;*.B|")
                                        << QStringList{"All (*.a *.B *.A)"};
    // Without a bar there is no pattern list, and a description alone gives no entry, not even an
    // empty one.
    QTest::newRow("description without patterns") << QStringLiteral("Lonely") << QStringList{};
  }
  void convertsEachDescriptionAndItsPatterns() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(QtNameFilters(filter.toStdString()), expected);
  }

  // A dialog of several kinds starts on all of them at once; every dialog
  // can show all files.
  void dialogsOfferEveryKindAndAllFiles_data() {
    // The enum travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // Two kinds get a combined entry in front, whose patterns join both lists: *.bin and *.rom
    // from the first kind, *.img from the second. Its description lists them with commas, its
    // pattern part with spaces and capitals.
    QTest::newRow("firmware") << static_cast<int>(Dialog::OpenFirmware) << QString::fromLatin1(mirvane::kFirmwareFilter)
                              << QStringList{"All supported files (*.bin, *.rom, *.img) (*.bin *.rom *.img *.BIN *.ROM *.IMG)",
                                             "Flash binary file (*.bin, *.rom) (*.bin *.rom *.BIN *.ROM)",
                                             "Image file (*.img) (*.img *.IMG)", "All files (*)"};
    QTest::newRow("image") << static_cast<int>(Dialog::OpenImage) << QString::fromLatin1(mirvane::kMpeg4ImageFilter)
                           << QStringList{"All supported files (*.jpg, *.jpeg, *.m4v, *.mpg, *.mpeg) "
                                          "(*.jpg *.jpeg *.m4v *.mpg *.mpeg *.JPG *.JPEG *.M4V *.MPG *.MPEG)",
                                          "JPEG picture (*.jpeg; *.jpg) (*.jpg *.jpeg *.JPG *.JPEG)",
                                          "Custom MPEG4 video (*.m4v;*.mpg; *.mpeg) (*.m4v *.mpg *.mpeg *.M4V *.MPG *.MPEG)",
                                          "All files (*)"};
    // With a single kind, a combined entry would only repeat it, so nothing but the entry for all
    // files is added.
    QTest::newRow("save tga") << static_cast<int>(Dialog::SaveTga) << QString::fromLatin1(mirvane::kTgaFilter)
                              << QStringList{"Targa Graph Image file (.tga) (*.tga *.TGA)", "All files (*)"};
  }
  void dialogsOfferEveryKindAndAllFiles() {
    QFETCH(int, dialog);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(DialogNameFilters(static_cast<Dialog>(dialog), filter.toStdString()), expected);
  }

  // Each dialog says what it does.
  void dialogsAreTitledByWhatTheyDo() {
    QCOMPARE(mirvane::qt::DialogTitle(Dialog::OpenFirmware), QStringLiteral("Open Firmware"));
    QCOMPARE(mirvane::qt::DialogTitle(Dialog::OpenImage), QStringLiteral("Open Replacement Picture"));
    QCOMPARE(mirvane::qt::DialogTitle(Dialog::SaveVideo), QStringLiteral("Save Picture as MPEG Video"));
    QCOMPARE(mirvane::qt::DialogTitle(Dialog::SaveTga), QStringLiteral("Save Picture as TGA"));
  }

  // A name typed without an extension gets the filter's; one with its own
  // keeps it.
  void savedNamesGetTheFiltersExtension_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    const QString m2v = QString::fromLatin1(mirvane::kMpeg2VideoFilter);
    const QString m4v = QString::fromLatin1(mirvane::kMpeg4VideoFilter);
    QTest::newRow("mpeg-2 bare") << m2v << "/out/picture" << "/out/picture.m2v";
    QTest::newRow("mpeg-4 bare") << m4v << "/out/picture" << "/out/picture.m4v";
    // The typed extension stays although a bare name would get .m2v from this filter.
    QTest::newRow("own extension") << m2v << "/out/picture.mpg" << "/out/picture.mpg";
    // The dot belongs to the folder out.d. Taking it for an extension would save the picture
    // without one.
    QTest::newRow("dot in the folder") << m4v << "/out.d/picture" << "/out.d/picture.m4v";
  }
  void savedNamesGetTheFiltersExtension() {
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QCOMPARE(mirvane::qt::WithDefaultSuffix(filter.toStdString(), typed), saved);
  }

  // A name matches as the dialog would list it, in any case, by its last
  // part only.
  void matchesNamesAsTheDialogListsThem_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    const QString firmware = QString::fromLatin1(mirvane::kFirmwareFilter);
    const QString image = QString::fromLatin1(mirvane::kMpeg2ImageFilter);
    QTest::newRow("bin") << firmware << "/dumps/fw.bin" << true;
    QTest::newRow("upper ROM") << firmware << "/dumps/FW.ROM" << true;
    // Neither *.img nor *.IMG spells Img, so the match has to ignore case and cannot rely on the
    // two listed spellings.
    QTest::newRow("img") << firmware << "update.Img" << true;
    // A pattern must cover the name to its end, so a .bin followed by .bak does not count.
    QTest::newRow("bin inside the name") << firmware << "fw.bin.bak" << false;
    QTest::newRow("folder named .bin") << firmware << "/x.bin/notes.txt" << false;
    // The dot is part of the pattern, so the bare word bin does not match *.bin.
    QTest::newRow("no extension") << firmware << "bin" << false;
    QTest::newRow("jpeg") << image << "photo.JPEG" << true;
    QTest::newRow("mpg") << image << "clip.mpg" << true;
    QTest::newRow("m4v for MPEG-2") << image << "clip.m4v" << false;
    QTest::newRow("firmware as image") << image << "fw.bin" << false;
  }
  void matchesNamesAsTheDialogListsThem() {
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(MatchesFilter(filter.toStdString(), name), matches);
  }

  // With the details hidden, the dialog shows what stands before the
  // patterns' parentheses: the description exactly.
  void dialogShowsTheDescriptionsAsTheyStand() {
    QFileDialog dialog;
    // The combo box looked up below is a child of Qt's own dialog. A native dialog has no such
    // widget to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Hiding the details cuts only the last parentheses. The first entry ends in two groups, and
    // the one that belongs to the description has to survive.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(QtNameFilters(mirvane::kFirmwareFilter));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // The object name is internal to Qt's dialog, so a null pointer here can come from a different
    // Qt and need not mean that the filters are wrong.
    QVERIFY(combo);
    QCOMPARE(combo->itemText(0), QStringLiteral("Flash binary file (*.bin, *.rom)"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Image file (*.img)"));
  }
};

// Creates the QApplication that the QFileDialog above needs, since widgets cannot be built without
// one.
QTEST_MAIN(FileFilterTest)
#include "FileFilterTest.moc"
