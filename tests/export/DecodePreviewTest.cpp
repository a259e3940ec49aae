// A picture decoded for a preview, a result or a thumbnail: only what a
// decoder that succeeded wrote for this stream, and no work file left.

#include "export/TgaDecoder.h"

#include <gtest/gtest.h>

#include "export/ExportFixtures.h"
#include "platform/DiskFiles.h"
#include "support/FakeRunner.h"

namespace mirvane {
namespace {

using test::Bytes;

// Each case runs DecodePreview with a fake runner whose on_run callback plays the decoder: it
// reads the input work file, writes a TGA if the case says so and reports the chosen exit status.
// A picture may come back only when the status is 0 and the TGA was written during that run.
TEST(DecodePreviewTest, OnlyThePictureOfADecoderThatSucceededIsShown) {
  const Bytes picture = test::TgaFile(2, 1, 24, true, {1, 2, 3, 4, 5, 6});
  struct Case {
    const char* what;
    int exit_status;
    bool writes_picture;
    bool stale_picture_before;
    bool shown;
  } cases[] = {
      {"decoded", 0, true, false, true},
      {"decoded over an earlier picture", 0, true, true, true},
      {"failed after writing a picture", 1, true, false, false},
      {"ended by a signal after writing a picture", 128 + 9, true, false, false},
      {"succeeded without a picture, an earlier one there", 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    DiskFiles files;
    const std::string input = dir.File("$mpeg.m2v"), base = dir.File("$tga");
    // The leftover is 1x1 with bytes of 9, the decoder's picture 2x1 with bytes 1 to 6, so the
    // checks on width and pixels tell which of the two was shown.
    if (c.stale_picture_before) dir.Write("$tga.tga", test::TgaFile(1, 1, 24, true, {9, 9, 9}));
    Bytes seen_input;
    test::FakeRunner runner;
    runner.on_run = [&](const std::vector<Stage>& pipeline, const Redirection&) {
      // Read during the run, because the input work file must be gone once DecodePreview returns.
      seen_input = dir.Read("$mpeg.m2v");
      if (c.writes_picture) dir.Write("$tga.tga", picture);
      StageResult result;
      result.started = true;
      result.exit_status = c.exit_status;
      return std::vector<StageResult>(pipeline.size(), result);
    };
    NullListener listener;
    const std::optional<PreviewPicture> shown =
        DecodePreview(runner, files, listener, StreamKind::Mpeg2, {0, 0, 1, 0xB3}, input, base, 4);
    EXPECT_EQ(seen_input, (Bytes{0, 0, 1, 0xB3}));
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_EQ(runner.Programs(0), "mpeg2decode");
    ASSERT_EQ(shown.has_value(), c.shown);
    if (shown) {
      EXPECT_EQ(shown->width, 2);
      EXPECT_EQ(shown->bgr, (Bytes{1, 2, 3, 4, 5, 6}));
      EXPECT_EQ(shown->caption, "BackGround #4  2x1");
    }
    // A size of -1 stands for a file that is not there; this must hold for the failed cases too.
    EXPECT_EQ(test::TempDir::FileSize(input), -1);
    EXPECT_EQ(test::TempDir::FileSize(base + ".tga"), -1);
  }
}

}  // namespace
}  // namespace mirvane
