#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/IoError.h"
#include "commands/ChooseReplacement.h"
#include "commands/SourceFit.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/TestSession.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::ElementsAre;
using Kind = ReplacementSource::SourceKind;

class ChooseReplacementTest : public ::testing::Test {
 protected:
  ChooseReplacementTest() {
    state.PicturesFound = true;
    state.PictureCount = 2;
    state.Pictures[0].Kind = StreamKind::Mpeg2;
    state.Pictures[1].Kind = StreamKind::Mpeg4;
  }

  // "Open Image file" on `path`, as the dialog's answer or a dropped file
  // hands it over.
  void Open(const std::string& path) { ChooseReplacement(session, ui, path); }

  test::TempDir dir;
  test::TestSession t;
  Session& session = t.session;
  FirmwareState& state = session.firmware;
  test::RecordingFrontEnd ui;
};

TEST_F(ChooseReplacementTest, FilterFollowsTheSelectedPictureKind) {
  AskAndChooseReplacement(session, ui);
  EXPECT_EQ(ui.dialogs_shown[Dialog::OpenImage].first,
            "JPEG picture (*.jpeg; *.jpg)|*.jpg;*.jpeg|Custom MPEG2 video (*.m2v;*.mpg; *.mpeg)|*.m2v;*.mpg;*.mpeg");
  session.selected = 1;
  AskAndChooseReplacement(session, ui);
  EXPECT_EQ(ui.dialogs_shown[Dialog::OpenImage].first,
            "JPEG picture (*.jpeg; *.jpg)|*.jpg;*.jpeg|Custom MPEG4 video (*.m4v;*.mpg; *.mpeg)|*.m4v;*.mpg;*.mpeg");
}

TEST_F(ChooseReplacementTest, CancelledDialogChangesNothing) {
  EXPECT_EQ(AskAndChooseReplacement(session, ui), std::nullopt);
  EXPECT_FALSE(session.image_opened);
  EXPECT_EQ(session.source.Kind, Kind::None);
  EXPECT_TRUE(ui.log.empty());
  EXPECT_TRUE(ui.panels.empty());
  EXPECT_TRUE(ui.enabled.empty());
}

TEST_F(ChooseReplacementTest, ValidJpegIsAcceptedWithItsSize) {
  const std::string path = dir.Write("a.jpg", test::ReadTestData("photo_640x480.jpg"));
  Open(path);
  EXPECT_TRUE(session.image_opened);
  EXPECT_EQ(session.source.Path, path);
  EXPECT_EQ(session.source.Kind, Kind::JpegPicture);
  EXPECT_EQ(session.source.Width, 640);
  EXPECT_EQ(session.source.Height, 480);
  EXPECT_EQ(ui.panels[Panel::Source], "JPEG 640x480: a.jpg");
  EXPECT_THAT(ui.log, ElementsAre("JPEG Image opened."));
  EXPECT_TRUE(ui.enabled[Control::ColorGroup]);
  EXPECT_TRUE(ui.enabled[Control::OrientationGroup]);
  EXPECT_TRUE(ui.enabled[Control::ReplaceButton]);
  EXPECT_TRUE(ui.enabled[Control::UseSpareCheckBox]);
}

TEST_F(ChooseReplacementTest, KindIsDecidedByTheExtensionAlone) {
  const test::Bytes jpeg = test::ReadTestData("photo_640x480.jpg");
  struct Case {
    std::string name;
    bool jpeg;
  } cases[] = {
      {"a.jpg", true}, {"a.Jpeg", true}, {"a.JPG", true},
      {"a.jpe", false}, {"a.jfif", false}, {"a", false}, {"a.jpg.m2v", false},
  };
  for (const Case& c : cases) {
    ui.log.clear();
    // Every file holds the same JPEG bytes: only the name decides.
    Open(dir.Write(c.name, jpeg));
    EXPECT_EQ(session.source.Kind, c.jpeg ? Kind::JpegPicture : Kind::CustomStream) << c.name;
    EXPECT_EQ(ui.enabled[Control::ColorGroup], c.jpeg) << c.name;
    EXPECT_EQ(ui.enabled[Control::OrientationGroup], c.jpeg) << c.name;
    // JPEG bytes are no stream: a file taken as one is refused for the
    // selected picture at once, with the reason.
    if (c.jpeg) {
      EXPECT_THAT(ui.log, ElementsAre("JPEG Image opened.")) << c.name;
    } else {
      EXPECT_THAT(ui.log, ElementsAre("Custom MPEG file opened.",
                                          "ERROR! " + c.name + " cannot replace picture #1: The file do not contain any video!"))
          << c.name;
    }
    EXPECT_EQ(ui.enabled[Control::ReplaceButton], c.jpeg) << c.name;
    EXPECT_EQ(ui.panels[Panel::Source], (c.jpeg ? "JPEG 640x480: " : "MPEG file: ") + c.name) << c.name;
  }
}

// A ready-made stream suits pictures of its kind only: "Replace Image"
// follows the selection, and the reason is logged when the selection moves
// to a picture of the other kind, not again while it stays on that kind.
TEST_F(ChooseReplacementTest, StreamOfTheOtherKindFollowsTheSelection) {
  Open(dir.Write("clip.m2v", test::ReadTestData("small_176x144.m2v")));
  EXPECT_THAT(ui.log, ElementsAre("Custom MPEG file opened."));
  EXPECT_TRUE(ui.enabled[Control::ReplaceButton]);
  const std::string refusal =
      "ERROR! clip.m2v cannot replace picture #2: The file contains MPEG2 video, but the picture is MPEG4!";
  struct Step {
    int select;
    bool replace;
    size_t log_lines;
  } steps[] = {{1, false, 2}, {1, false, 2}, {0, true, 2}, {1, false, 3}};
  for (const Step& step : steps) {
    SelectPicture(session, ui, step.select);
    EXPECT_EQ(session.selected, step.select);
    EXPECT_EQ(ui.enabled[Control::ReplaceButton], step.replace) << step.select;
    EXPECT_EQ(ui.enabled[Control::UseSpareCheckBox], step.replace) << step.select;
    ASSERT_EQ(ui.log.size(), step.log_lines);
    if (step.log_lines > 1) {
      EXPECT_EQ(ui.log.back(), refusal);
    }
  }
}

TEST_F(ChooseReplacementTest, CustomStreamIsNotOpenedHere) {
  Open(dir.File("missing.m2v"));
  EXPECT_TRUE(session.image_opened);
  EXPECT_EQ(session.source.Kind, Kind::CustomStream);
  EXPECT_EQ(ui.panels[Panel::Source], "MPEG file: missing.m2v");
}

// The dialog's step hands the answer to the command and tells the window
// whether it was taken.
TEST_F(ChooseReplacementTest, TheDialogsAnswerIsReturnedOnlyWhenItIsTaken) {
  const std::string good = dir.Write("good.jpg", test::ReadTestData("photo_640x480.jpg"));
  const std::string bad = dir.Write("bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0});
  ui.dialog_answers[Dialog::OpenImage] = {good, bad};
  EXPECT_EQ(AskAndChooseReplacement(session, ui), good);
  EXPECT_EQ(AskAndChooseReplacement(session, ui), std::nullopt);
  EXPECT_EQ(session.source.Path, good);
  EXPECT_EQ(ui.messages.size(), 1u) << "the refusal is told";
}

TEST_F(ChooseReplacementTest, CorruptedJpegKeepsTheEarlierSource) {
  const std::string good = dir.Write("good.jpg", test::ReadTestData("photo_640x480.jpg"));
  Open(good);
  ui.log.clear();
  ui.enabled.clear();
  // Its markers break off after the first segment.
  Open(dir.Write("bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F', 0x12, 0x34, 0x56}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "JPEG file corrupted!");
  EXPECT_EQ(ui.messages[0].caption, "ERROR!");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(session.source.Path, good);
  EXPECT_EQ(ui.panels[Panel::Source], "JPEG 640x480: good.jpg");
  EXPECT_THAT(ui.log, ElementsAre("ERROR! bad.jpg is not taken: its JPEG header cannot be read."));
  EXPECT_TRUE(ui.enabled.empty());
}

TEST_F(ChooseReplacementTest, AProgressiveJpegIsOpenedWithItsSize) {
  Open(dir.Write("progressive.jpg", test::ReadTestData("photo_progressive.jpg")));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(session.source.Kind, Kind::JpegPicture);
  EXPECT_EQ(ui.panels[Panel::Source], "JPEG 640x480: progressive.jpg");
}

TEST_F(ChooseReplacementTest, UnreadableJpegIsAnInputOutputErrorAndChangesNothing) {
  EXPECT_THROW(Open(dir.File("missing.jpg")), IoError);
  EXPECT_FALSE(session.image_opened);
  EXPECT_EQ(session.source.Kind, Kind::None);
  EXPECT_TRUE(ui.panels.empty());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ChooseReplacementTest, ReplaceStaysDisabledWithoutPictures) {
  state.PicturesFound = false;
  Open(dir.File("a.m2v"));
  EXPECT_TRUE(session.image_opened);
  EXPECT_FALSE(ui.enabled[Control::ReplaceButton]);
  EXPECT_FALSE(ui.enabled[Control::UseSpareCheckBox]);
}

}  // namespace
}  // namespace mirvane
