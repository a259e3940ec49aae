// View with the decoder replaced by a fake runner: the stream handed to the
// decoder, the name it is asked to write, and what a missing picture gives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/ViewPicture.h"
#include "export/ExportFixtures.h"
#include "platform/DiskFiles.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "support/FakeRunner.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

class ViewWithFakeRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FirmwareComposer fw(0x4000, 0x77);
    const auto placed = fw.PlaceMpeg2(0x1000, stream, {.zero_fill = 2});
    session.firmware.FirmwarePath = files_dir.Write("fw.bin", fw.bytes());
    // The identity is read from the file just written, so the state and the disk agree on which
    // file is open.
    session.firmware.Identity = StatusOf(session.firmware.FirmwarePath)->identity;
    PictureRecord& r = session.firmware.Pictures[0];
    r.Kind = StreamKind::Mpeg2;
    r.StreamStart = static_cast<uint32_t>(placed.stream_start);
    r.StreamEnd = static_cast<uint32_t>(placed.stream_end);
    session.firmware.PictureCount = 1;
  }

  const test::Bytes stream = test::SyntheticMpeg2(352, 288, 0x23, 500);
  test::TempDir files_dir, work;
  DiskFiles files;
  test::FakeRunner runner;
  Session session{files, runner, work.path()};
  test::RecordingFrontEnd ui;
};

TEST_F(ViewWithFakeRunnerTest, DecodesTheExtractedStreamAndShowsThePicture) {
  test::Bytes handed;
  runner.on_run = [&](const std::vector<Stage>& pipeline, const Redirection&) {
    const std::vector<std::string>& a = pipeline[0].args;
    handed = ReadWholeFile(a.at(1));
    WriteWholeFile(a.at(5) + ".tga", test::TgaFile(2, 1, 24, true, {1, 2, 3, 4, 5, 6}));
    return std::vector<StageResult>{};
  };
  ViewPicture(session, ui);
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.Programs(0), "mpeg2decode");
  EXPECT_THAT(runner.runs[0].pipeline[0].args,
              ::testing::ElementsAre("-b", JoinPath(work.path(), "$mpeg.m2v"), "-f", "-r", "-o2", JoinPath(work.path(), "$tga")));
  EXPECT_EQ(handed, stream);
  ASSERT_EQ(ui.previews.size(), 1u);
  EXPECT_EQ(ui.previews[0].caption, "BackGround #1  2x1");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ViewWithFakeRunnerTest, ADecoderThatWritesNothingGivesTheLoadError) {
  ViewPicture(session, ui);
  EXPECT_TRUE(ui.previews.empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Error with loading TGA image!");
  EXPECT_FALSE(FileExists(JoinPath(work.path(), "$mpeg.m2v"))) << "the work files go with the command";
}

TEST_F(ViewWithFakeRunnerTest, AFailingDecoderSaysWhyInTheLog) {
  runner.on_run = [](const std::vector<Stage>&, const Redirection&) {
    return std::vector<StageResult>{{true, 1, {"mpeg2decode: no sequence header in the stream"}}};
  };
  ViewPicture(session, ui);
  EXPECT_THAT(ui.log, ::testing::ElementsAre("mpeg2decode failed with exit status 1.",
                                                 "    mpeg2decode: no sequence header in the stream"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Error with loading TGA image!");
}

}  // namespace
}  // namespace mirvane
