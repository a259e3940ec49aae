// The thumbnails of the picture list, decoded by the real decoders of the
// build directory: one per picture at its TV shape, nothing for a damaged
// picture, a stop between pictures and while one decodes.

#include <filesystem>
#include <fstream>

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/OpenFirmware.h"
#include "commands/PictureThumbnails.h"
#include "platform/Cancellation.h"
#include "platform/ProcessRunner.h"
#include "platform/WorkDir.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"
#include "support/TestSession.h"

namespace mirvane {
namespace {

using test::Bytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ThumbnailsTest : public ::testing::Test {
 protected:
  // Three pictures: the 176x144 MPEG-2 one, a damaged MPEG-2 one (its
  // headers are whole, its picture data is not there) and the PAL MPEG-4
  // chunk.
  void SetUp() override {
    test::FirmwareComposer fw(0x30000, 0x00);
    fw.PlaceMpeg2(0x1000, test::ReadTestData("small_176x144.m2v"), {.zero_fill = 2, .after = 0x5A});
    fw.PlaceMpeg2(0x8000, test::SyntheticMpeg2(720, 576, 0x23, 3000), {.zero_fill = 2, .after = 0x5A});
    fw.PlaceMpeg4Chunk(0x10000, test::Mpeg4ChunkData(test::ReadTestData("pal_720x576.m4v")), false);
    OpenFirmware(session, ui, files.Write("three.bin", fw.bytes()));
    ASSERT_EQ(session.firmware.PictureCount, 3);
  }

  struct Shown {
    int number;
    bool decoded;
    int width, height, display_width, display_height;
  };
  std::vector<Shown> Decode(const std::vector<ThumbnailSource>& sources) {
    std::vector<Shown> shown;
    DecodeThumbnails(session.runner, session.files, ui, session.work_dir, sources,
                     [&](const ThumbnailSource& source, std::optional<PreviewPicture> picture) {
                       shown.push_back({source.number, picture.has_value(), picture ? picture->width : 0,
                                        picture ? picture->height : 0, picture ? picture->display_width : 0,
                                        picture ? picture->display_height : 0});
                     });
    return shown;
  }
  bool WorkDirHoldsOnlyItsLock() const {
    for (const auto& entry : std::filesystem::directory_iterator(session.work_dir))
      if (entry.path().filename() != work_file::kLock) return false;
    return true;
  }

  test::TempDir files;
  test::TestSession t;
  Session& session = t.session;
  test::RecordingFrontEnd ui;
};

TEST_F(ThumbnailsTest, EveryPictureDecodesAtItsTvShapeAndADamagedOneToNothing) {
  const std::vector<ThumbnailSource> sources = PlanThumbnails(session);
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].kind, StreamKind::Mpeg2);
  EXPECT_EQ(sources[2].kind, StreamKind::Mpeg4);
  const std::vector<Shown> shown = Decode(sources);
  ASSERT_EQ(shown.size(), 3u);
  // 176x144 at 4:3 is shown 192 wide; 720x576 at 768.
  EXPECT_EQ(shown[0].number, 1);
  EXPECT_TRUE(shown[0].decoded);
  EXPECT_EQ(shown[0].width, 176);
  EXPECT_EQ(shown[0].display_width, 192);
  EXPECT_EQ(shown[0].display_height, 144);
  EXPECT_EQ(shown[1].number, 2);
  EXPECT_FALSE(shown[1].decoded);
  EXPECT_EQ(shown[2].number, 3);
  EXPECT_TRUE(shown[2].decoded);
  EXPECT_EQ(shown[2].display_width, 768);
  EXPECT_EQ(shown[2].display_height, 576);
  EXPECT_TRUE(WorkDirHoldsOnlyItsLock()) << "the thumbnails' work files go when each decoding ends";
}

// The plan holds copies: a firmware changed or gone after it is planned
// does not change what is decoded.
TEST_F(ThumbnailsTest, ThePlanDecodesWithoutTheFirmwareFile) {
  const std::vector<ThumbnailSource> sources = PlanThumbnails(session);
  std::filesystem::remove(session.firmware.FirmwarePath);
  const std::vector<Shown> shown = Decode(sources);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].decoded);
  EXPECT_TRUE(shown[2].decoded);
}

TEST_F(ThumbnailsTest, AStopBetweenPicturesEndsTheDecoding) {
  int delivered = 0;
  ui.cancel_when = [&] { return delivered > 0; };
  std::vector<int> numbers;
  EXPECT_THROW(DecodeThumbnails(session.runner, session.files, ui, session.work_dir, PlanThumbnails(session),
                                [&](const ThumbnailSource& source, std::optional<PreviewPicture>) {
                                  ++delivered;
                                  numbers.push_back(source.number);
                                }),
               Cancelled);
  EXPECT_THAT(numbers, ElementsAre(1));
  EXPECT_TRUE(WorkDirHoldsOnlyItsLock());
}

// A decoder that never ends: the stop ends it (its process is gone) and
// nothing is delivered for its picture.
TEST_F(ThumbnailsTest, AStopWhileAPictureDecodesEndsItsDecoder) {
  test::TempDir tools;
  const std::string pid_file = files.File("decoder.pid");
  const std::string script = "#!/bin/sh\necho $$ > " + pid_file + "\nexec sleep 100\n";
  tools.Write("mpeg2decode", Bytes(script.begin(), script.end()));
  std::filesystem::permissions(tools.File("mpeg2decode"), std::filesystem::perms::owner_all);
  ProcessRunner slow(tools.path());
  ui.cancel_when = [&] { return std::filesystem::exists(pid_file) && std::filesystem::file_size(pid_file) > 0; };
  int delivered = 0;
  EXPECT_THROW(DecodeThumbnails(slow, session.files, ui, session.work_dir, PlanThumbnails(session),
                                [&](const ThumbnailSource&, std::optional<PreviewPicture>) { ++delivered; }),
               Cancelled);
  EXPECT_EQ(delivered, 0);
  std::ifstream in(pid_file);
  int pid = 0;
  in >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_NE(::kill(pid, 0), 0) << "the decoder was ended";
  EXPECT_TRUE(WorkDirHoldsOnlyItsLock());
}

TEST_F(ThumbnailsTest, ThePngIsTheThumbnailHeightAtTvShapeAndThePlaceholderIsPlainGrey) {
  const std::vector<ThumbnailSource> sources = PlanThumbnails(session);
  // PNG header: the size is at bytes 16..23, big-endian.
  const auto size_of = [](const Bytes& png) {
    const auto u32 = [&](size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    return std::pair<int, int>(u32(16), u32(20));
  };
  const Bytes placeholder = ThumbnailPng(sources[1], std::nullopt, 144);
  ASSERT_GT(placeholder.size(), 24u);
  EXPECT_EQ(size_of(placeholder), (std::pair<int, int>(192, 144)));
  std::optional<PreviewPicture> picture =
      DecodeThumbnail(session.runner, session.files, ui, session.work_dir, sources[0]);
  ASSERT_TRUE(picture);
  const Bytes png = ThumbnailPng(sources[0], picture, 72);
  EXPECT_EQ(size_of(png), (std::pair<int, int>(96, 72)));
  EXPECT_GT(png.size(), placeholder.size()) << "a picture is more than one grey";
}

}  // namespace
}  // namespace mirvane
