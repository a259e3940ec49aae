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
  void Open(Session& s, RecordingWindow& w) {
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
  RecordingWindow window;
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const std::string firmware = files.Write("fw.bin", f.fw.bytes());
};

TEST_F(OldCopyTest, AMovedPicturesOldCopyIsMarkedAndAsksBeforeItIsReplaced) {
  Open(session, window);
  EXPECT_EQ(session.old_copies, OldCopyMarks{}) << "nothing kept beside the file: nothing is known";
  EXPECT_TRUE(window.muted_rows.empty());
  ChooseReplacement(session, window, files.Write("new.m2v", ReadTestData("pal_720x576.m2v")));
  window.answers[Question::MoveIntoFreeSpace] = true;
  ASSERT_EQ(ReplacePicture(session, window), ReplaceOutcome::Replaced);

  // The moved PAL picture (in the erased area, in front of the others), the
  // PAL picture's old stream, the NTSC picture.
  ASSERT_EQ(session.firmware.PictureCount, 3);
  ASSERT_EQ(session.selected, 0) << "the selection follows the moved picture";
  EXPECT_EQ(session.firmware.Pictures[1].StreamStart, f.pal.stream_start);
  EXPECT_EQ(session.old_copies, Marks({false, true, false}));
  EXPECT_EQ(window.cells[std::pair(1, 2)], "MPEG2 Video  720x 576, 25.00 fps (old copy, not shown by the player)");
  EXPECT_EQ(window.cells[std::pair(1, 1)], "MPEG2 Video  720x 576, 25.00 fps");
  EXPECT_EQ(window.cells[std::pair(0, 2)], "2") << "the other cells keep their texts";
  EXPECT_EQ(window.muted_rows, std::set<int>{2});

  // A session of its own reads the original from the backup and finds the same.
  TestSession other;
  RecordingWindow other_window;
  Open(other.session, other_window);
  EXPECT_EQ(other.session.old_copies, session.old_copies);
  EXPECT_EQ(other_window.muted_rows, std::set<int>{2});
  EXPECT_EQ(other_window.cells, window.cells);

  // The player never shows the old copy: replacing it is asked first.
  const Bytes replaced = files.Read("fw.bin");
  session.selected = 1;
  window.questions.clear();
  window.log.clear();
  EXPECT_EQ(ReplacePicture(session, window), ReplaceOutcome::NoResult);
  ASSERT_EQ(window.questions.size(), 1u);
  EXPECT_EQ(window.questions[0].caption, "Replace picture?");
  EXPECT_FALSE(window.questions[0].default_yes);
  EXPECT_EQ(window.log, std::vector<std::string>{"Nothing was written."});
  EXPECT_EQ(files.Read("fw.bin"), replaced);

  ChooseReplacement(session, window, files.Write("small.m2v", ReadTestData("small_176x144.m2v")));
  window.answers[Question::ReplaceOldCopy] = true;
  window.answers[Question::ReplaceWithOtherFormat] = true;
  window.answers[Question::MoveIntoFreeSpace] = false;
  EXPECT_EQ(ReplacePicture(session, window), ReplaceOutcome::Replaced);
  EXPECT_NE(files.Read("fw.bin"), replaced);
  EXPECT_EQ(session.old_copies, Marks({false, true, false})) << "replaced in place, still not pointed at";
}

TEST_F(OldCopyTest, TheMovedPictureIsReplacedWithoutTheQuestion) {
  Open(session, window);
  ChooseReplacement(session, window, files.Write("new.m2v", ReadTestData("pal_720x576.m2v")));
  window.answers[Question::MoveIntoFreeSpace] = true;
  ASSERT_EQ(ReplacePicture(session, window), ReplaceOutcome::Replaced);
  ASSERT_EQ(session.selected, 0) << "the selection follows the moved picture";
  window.questions.clear();
  window.answers[Question::MoveIntoFreeSpace] = false;
  EXPECT_EQ(ReplacePicture(session, window), ReplaceOutcome::Replaced);
  for (const RecordingWindow::Asked& asked : window.questions) EXPECT_NE(asked.caption, "Replace picture?");
}

}  // namespace
}  // namespace mirvane::test
