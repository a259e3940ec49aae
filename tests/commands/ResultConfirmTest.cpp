// "Show the result before writing": the replacement decodes the very stream
// it would write and shows it before the firmware is touched; Cancel there
// writes nothing, and a result that does not decode is never written.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/ChooseReplacement.h"
#include "commands/OpenFirmware.h"
#include "commands/ReplacePicture.h"
#include "commands/ResultPreview.h"
#include "platform/Cancellation.h"
#include "platform/FileIo.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"
#include "support/TestSession.h"

namespace mirvane {
namespace {

using test::Bytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

class ResultConfirmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FirmwareComposer fw(0x30000, 0x00);
    fw.PlaceMpeg2(0x1000, test::ReadTestData("small_176x144.m2v"), {.zero_fill = 2, .after = 0x5A});
    fw.PlaceMpeg4Chunk(0x10000, test::Mpeg4ChunkData(test::ReadTestData("pal_720x576.m4v")), false);
    firmware = files.Write("fw.bin", fw.bytes());
    OpenFirmware(session, ui, firmware);
    ASSERT_EQ(session.firmware.PictureCount, 2);
    session.options.show_result = true;
  }

  void Choose(int index, const std::string& source) {
    session.selected = index;
    ChooseReplacement(session, ui, source);
    ASSERT_EQ(session.source.Path, source);
  }

  std::string firmware;
  test::TempDir files;
  test::TestSession t;
  Session& session = t.session;
  test::RecordingFrontEnd ui;
};

// The photo, converted for either kind, shown before writing: Cancel leaves
// the firmware byte for byte as it was and keeps no backup; Write writes it.
TEST_F(ResultConfirmTest, TheResultIsShownBeforeWritingAndCancelWritesNothing) {
  const std::string photo = MIRVANE_TEST_DATA "/photo_640x480.jpg";
  struct Case {
    int index;
    int display_width, display_height;  // the TV's shape of the picture's frame
  } cases[] = {{0, 192, 144}, {1, 768, 576}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Choose(c.index, photo);
    const Bytes before = ReadWholeFile(firmware);
    const bool had_backup = FileExists(firmware + ".orig");
    ui.results.clear();
    ui.log.clear();
    ui.write_result = false;
    EXPECT_THROW(ReplacePicture(session, ui), Cancelled);
    EXPECT_EQ(ReadWholeFile(firmware), before);
    EXPECT_EQ(FileExists(firmware + ".orig"), had_backup) << "no backup is made either";
    ASSERT_EQ(ui.results.size(), 1u);
    const ResultToConfirm& shown = ui.results[0];
    EXPECT_EQ(shown.photo_path, photo);
    EXPECT_EQ(shown.picture.display_width, c.display_width);
    EXPECT_EQ(shown.picture.display_height, c.display_height);
    EXPECT_THAT(shown.summary, MatchesRegex("[0-9,]+ of [0-9,]+ bytes of the room; in place"));
    EXPECT_THAT(ui.log, ::testing::Not(::testing::Contains("Replacing the picture...")))
        << "nothing is said to be replaced before the user has seen it";

    ui.results.clear();
    ui.write_result = true;
    EXPECT_EQ(ReplacePicture(session, ui), ReplaceOutcome::Replaced);
    EXPECT_EQ(ui.results.size(), 1u);
    EXPECT_NE(ReadWholeFile(firmware), before);
    EXPECT_THAT(ui.log, ::testing::Contains("Replacing the picture..."));
  }
}

// A ready-made stream is shown from its own bytes, without a photo; one that
// validates but does not decode is refused, and nothing is asked or written.
TEST_F(ResultConfirmTest, AStreamIsShownWithoutAPhotoAndOneThatDoesNotDecodeIsNeverWritten) {
  Choose(0, MIRVANE_TEST_DATA "/small_176x144.m2v");
  EXPECT_THROW(ReplacePicture(session, ui), Cancelled);
  ASSERT_EQ(ui.results.size(), 1u);
  EXPECT_THAT(ui.results[0].photo_path, IsEmpty());
  EXPECT_EQ(ui.results[0].picture.width, 176);

  ui.results.clear();
  Choose(0, files.Write("undecodable.m2v", test::SyntheticMpeg2Picture(176, 144, 0x23, 3000)));
  const Bytes before = ReadWholeFile(firmware);
  EXPECT_EQ(ReplacePicture(session, ui), ReplaceOutcome::NoResult);
  EXPECT_EQ(ReadWholeFile(firmware), before);
  EXPECT_THAT(ui.results, IsEmpty());
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, kResultNotDecoded);
  EXPECT_EQ(ui.log.back(), std::string("ERROR! ") + kResultNotDecoded);
}

}  // namespace
}  // namespace mirvane
