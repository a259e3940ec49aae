#include "commands/OpenFirmware.h"

#include "platform/IoError.h"

#include <gtest/gtest.h>

#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"
#include "support/TestSession.h"

namespace mirvane {
namespace {

class OpenFirmwareTest : public ::testing::Test {
 protected:
  std::string OnePicture() {
    test::FirmwareComposer fw(0x4000, 0x11);
    fw.PlaceMpeg2(0x1000, test::SyntheticMpeg2(720, 576, 0x23, 300), {.zero_fill = 2, .after = 0x5A});
    return files.Write("fw.bin", fw.bytes());
  }

  test::TempDir files;
  test::TestSession t;
  Session& session = t.session;
  FirmwareState& state = session.firmware;
  test::RecordingFrontEnd ui;
};

TEST_F(OpenFirmwareTest, CancelledDialogOnlySetsOpenImageFromPicturesFound) {
  state.PicturesFound = true;
  state.PictureCount = 3;
  EXPECT_EQ(AskAndOpenFirmware(session, ui), std::nullopt);
  EXPECT_EQ(ui.enabled, (std::map<Control, bool>{{Control::OpenImageButton, true}}));
  EXPECT_TRUE(ui.log.empty());
  EXPECT_EQ(state.PictureCount, 3);
  EXPECT_EQ(ui.dialogs_shown[Dialog::OpenFirmware].first,
            "Flash binary file (*.bin, *.rom)|*.bin;*.rom|Image file (*.img)|*.img");
}

TEST_F(OpenFirmwareTest, AnalysisEnablesTheGridAndReplaceWhenAnImageWasOpened) {
  session.image_opened = true;
  OpenFirmware(session, ui, OnePicture());
  EXPECT_EQ(state.PictureCount, 1);
  EXPECT_TRUE(ui.enabled[Control::PictureGrid]);
  EXPECT_TRUE(ui.enabled[Control::OpenImageButton]);
  EXPECT_TRUE(ui.enabled[Control::ReplaceButton]);
  EXPECT_TRUE(ui.enabled[Control::UseSpareCheckBox]);
}

TEST_F(OpenFirmwareTest, FailedAnalysisDisablesWhatActsOnTheTable) {
  session.image_opened = true;
  OpenFirmware(session, ui, OnePicture());
  ASSERT_TRUE(ui.enabled[Control::ReplaceButton]);
  EXPECT_THROW(OpenFirmware(session, ui, files.Write("short.bin", {0xFA})), IoError);
  EXPECT_FALSE(state.PicturesFound);
  EXPECT_FALSE(ui.enabled[Control::PictureGrid]);
  EXPECT_FALSE(ui.enabled[Control::OpenImageButton]);
  EXPECT_FALSE(ui.enabled[Control::ReplaceButton]);
  EXPECT_FALSE(ui.enabled[Control::UseSpareCheckBox]);
}

}  // namespace
}  // namespace mirvane
