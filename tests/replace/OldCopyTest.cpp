// The old copy a move leaves behind, through the commands: marked in the list
// once the original kept beside the firmware shows it, the same whether the
// session knows that original from its own replacement or reads it, and
// replaced only after a question that defaults to No.

#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "commands/ChooseReplacement.h"
#include "commands/GridText.h"
#include "commands/OpenFirmware.h"
#include "commands/ReplacePicture.h"

namespace mirvane::test {
namespace {

class OldCopyTest : public ::testing::Test {
 protected:
  void Open(Session& s, RecordingFrontEnd& w) {
    OpenFirmware(s, w, firmware);
  }
  static OldCopyMarks Marks(std::initializer_list<bool> first) {
    OldCopyMarks marks{};
    std::copy(first.begin(), first.end(), marks.begin());
    return marks;
  }

  TempDir files;
  TestSession t;
  Session& session = t.session;
  RecordingFrontEnd ui;
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const std::string firmware = files.Write("fw.bin", f.fw.bytes());
};

TEST_F(OldCopyTest, AMovedPicturesOldCopyIsMarkedAndAsksBeforeItIsReplaced) {
  Open(session, ui);
  EXPECT_EQ(session.old_copies, OldCopyMarks{}) << "nothing kept beside the file: nothing is known";
  EXPECT_TRUE(ui.muted_rows.empty());
  ChooseReplacement(session, ui, files.Write("new.m2v", ReadTestData("pal_720x576.m2v")));
  ui.answers[Question::MoveIntoFreeSpace] = true;
  ASSERT_EQ(ReplacePicture(session, ui), ReplaceOutcome::Replaced);

  // The moved PAL picture (in the erased area, in front of the others), the
  // PAL picture's old stream, the NTSC picture.
  ASSERT_EQ(session.firmware.PictureCount, 3);
  ASSERT_EQ(session.selected, 0) << "the selection follows the moved picture";
  EXPECT_EQ(session.firmware.Pictures[1].StreamStart, f.pal.stream_start);
  EXPECT_EQ(session.old_copies, Marks({false, true, false}));
  EXPECT_EQ(ui.cells[std::pair(1, 2)], "MPEG2 Video  720x 576, 25.00 fps (old copy, not shown by the player)");
  EXPECT_EQ(ui.cells[std::pair(1, 1)], "MPEG2 Video  720x 576, 25.00 fps");
  EXPECT_EQ(ui.cells[std::pair(0, 2)], "2") << "the other cells keep their texts";
  EXPECT_EQ(ui.muted_rows, std::set<int>{2});

  // A session of its own reads the original from the backup and finds the same.
  TestSession other;
  RecordingFrontEnd other_ui;
  Open(other.session, other_ui);
  EXPECT_EQ(other.session.old_copies, session.old_copies);
  EXPECT_EQ(other_ui.muted_rows, std::set<int>{2});
  EXPECT_EQ(other_ui.cells, ui.cells);

  // The player never shows the old copy: replacing it is asked first.
  const Bytes replaced = files.Read("fw.bin");
  session.selected = 1;
  ui.questions.clear();
  ui.log.clear();
  EXPECT_EQ(ReplacePicture(session, ui), ReplaceOutcome::NoResult);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].caption, "Replace picture?");
  EXPECT_FALSE(ui.questions[0].default_yes);
  EXPECT_EQ(ui.log, std::vector<std::string>{"Nothing was written."});
  EXPECT_EQ(files.Read("fw.bin"), replaced);

  ChooseReplacement(session, ui, files.Write("small.m2v", ReadTestData("small_176x144.m2v")));
  ui.answers[Question::ReplaceOldCopy] = true;
  ui.answers[Question::ReplaceWithOtherFormat] = true;
  ui.answers[Question::MoveIntoFreeSpace] = false;
  EXPECT_EQ(ReplacePicture(session, ui), ReplaceOutcome::Replaced);
  EXPECT_NE(files.Read("fw.bin"), replaced);
  EXPECT_EQ(session.old_copies, Marks({false, true, false})) << "replaced in place, still not pointed at";
}

TEST_F(OldCopyTest, TheMovedPictureIsReplacedWithoutTheQuestion) {
  Open(session, ui);
  ChooseReplacement(session, ui, files.Write("new.m2v", ReadTestData("pal_720x576.m2v")));
  ui.answers[Question::MoveIntoFreeSpace] = true;
  ASSERT_EQ(ReplacePicture(session, ui), ReplaceOutcome::Replaced);
  ASSERT_EQ(session.selected, 0) << "the selection follows the moved picture";
  ui.questions.clear();
  ui.answers[Question::MoveIntoFreeSpace] = false;
  EXPECT_EQ(ReplacePicture(session, ui), ReplaceOutcome::Replaced);
  for (const RecordingFrontEnd::Asked& asked : ui.questions) EXPECT_NE(asked.caption, "Replace picture?");
}

}  // namespace
}  // namespace mirvane::test
