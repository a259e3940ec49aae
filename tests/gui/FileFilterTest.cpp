// The dialogs' filters in Qt's form: the descriptions as they stand, the
// patterns in the trailing parentheses Qt reads them from.

#include <QtTest>

#include <QComboBox>
#include <QFileDialog>

#include "commands/OpenFirmware.h"
#include "gui/FileFilter.h"

using mirvane::qt::QtNameFilters;

class FileFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void convertsEachDescriptionAndItsPatterns_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("firmware") << QString::fromLatin1(mirvane::kFirmwareFilter)
                              << QStringList{"Flash binary file (*.bin, *.rom) (*.bin *.rom *.BIN *.ROM)",
                                             "Image file (*.img) (*.img *.IMG)"};
    QTest::newRow("image") << QStringLiteral(
        "JPEG picture (*.jpeg; *.jpg)|*.jpg;*.jpeg|Custom MPEG2 video (*.m2v;*.mpg; *.mpeg)|*.m2v;*.mpg;*.mpeg")
                           << QStringList{"JPEG picture (*.jpeg; *.jpg) (*.jpg *.jpeg *.JPG *.JPEG)",
                                          "Custom MPEG2 video (*.m2v;*.mpg; *.mpeg) "
                                          "(*.m2v *.mpg *.mpeg *.M2V *.MPG *.MPEG)"};
    QTest::newRow("tga") << QStringLiteral("Targa Graph Image file (.tga)|*.tga")
                         << QStringList{"Targa Graph Image file (.tga) (*.tga *.TGA)"};
    QTest::newRow("spaces and repeats") << QStringLiteral("All| *.a ; *.a;;*.B|")
                                        << QStringList{"All (*.a *.B *.A)"};
    QTest::newRow("description without patterns") << QStringLiteral("Lonely") << QStringList{};
  }
  void convertsEachDescriptionAndItsPatterns() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(QtNameFilters(filter.toStdString()), expected);
  }

  // With the details hidden, the dialog shows what stands before the
  // patterns' parentheses: the description exactly.
  void dialogShowsTheDescriptionsAsTheyStand() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(QtNameFilters(mirvane::kFirmwareFilter));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo);
    QCOMPARE(combo->itemText(0), QStringLiteral("Flash binary file (*.bin, *.rom)"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Image file (*.img)"));
  }
};

QTEST_MAIN(FileFilterTest)
#include "FileFilterTest.moc"
