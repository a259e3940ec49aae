#include "commands/OpenFirmware.h"

#include "platform/IoError.h"

#include <gtest/gtest.h>

#include "support/FirmwareComposer.h"
#include "support/RecordingWindow.h"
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
  test::RecordingWindow window;
};

TEST_F(OpenFirmwareTest, CancelledDialogOnlySetsOpenImageFromPicturesFound) {
  state.PicturesFound = true;
  state.PictureCount = 3;
  EXPECT_EQ(AskAndOpenFirmware(session, window), std::nullopt);
  EXPECT_EQ(window.enabled, (std::map<Control, bool>{{Control::OpenImageButton, true}}));
  EXPECT_TRUE(window.log.empty());
  EXPECT_EQ(state.PictureCount, 3);
  EXPECT_EQ(window.dialogs_shown[Dialog::OpenFirmware].first,
            "Flash binary file (*.bin, *.rom)|*.bin;*.rom|Image file (*.img)|*.img");
}

TEST_F(OpenFirmwareTest, AnalysisEnablesTheGridAndReplaceWhenAnImageWasOpened) {
  session.image_opened = true;
  OpenFirmware(session, window, OnePicture());
  EXPECT_EQ(state.PictureCount, 1);
  EXPECT_TRUE(window.enabled[Control::PictureGrid]);
  EXPECT_TRUE(window.enabled[Control::OpenImageButton]);
  EXPECT_TRUE(window.enabled[Control::ReplaceButton]);
  EXPECT_TRUE(window.enabled[Control::UseSpareCheckBox]);
}

TEST_F(OpenFirmwareTest, FailedAnalysisDisablesWhatActsOnTheTable) {
  session.image_opened = true;
  OpenFirmware(session, window, OnePicture());
  ASSERT_TRUE(window.enabled[Control::ReplaceButton]);
  EXPECT_THROW(OpenFirmware(session, window, files.Write("short.bin", {0xFA})), IoError);
  EXPECT_FALSE(state.PicturesFound);
  EXPECT_FALSE(window.enabled[Control::PictureGrid]);
  EXPECT_FALSE(window.enabled[Control::OpenImageButton]);
  EXPECT_FALSE(window.enabled[Control::ReplaceButton]);
  EXPECT_FALSE(window.enabled[Control::UseSpareCheckBox]);
}

}  // namespace
}  // namespace mirvane
