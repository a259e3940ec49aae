// The JPEG road with the real programs of the build directory.

#include "convert/JpegConversion.h"

#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/FileIo.h"
#include "app/WorkDir.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingWindow.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs ConvertJpeg on a 640x480 photo with the programs of the build directory, and checks the
// returned stream, the changed state and what the window recorded. The constructor sets the paths
// and the source, but Select has to describe the target picture before ConvertJpeg is called. The
// last argument of ConvertJpeg is the room in bytes that the stream's Length must not exceed.
// Output goes to a temporary directory, where the tests look for it by name.
class JpegConversionTest : public ::testing::Test {
 protected:
  JpegConversionTest() {
    state.AppDir = MIRVANE_BUILD_DIR;
    state.TempDir = work.path();
    state.Source.Path = std::string(MIRVANE_TEST_DATA) + "/photo_640x480.jpg";
    state.Source.Kind = ReplacementSource::SourceKind::JpegPicture;
  }

  void Select(StreamKind kind, int width, int height, double rate) {
    PictureRecord& r = state.Pictures[0];
    r.Kind = kind;
    r.Width = width;
    r.Height = height;
    r.FrameRate = rate;
    state.SelectedPicture = 0;
  }

  // Width and height of the picture ffmpeg decodes from the stream, as "W,H".
  static std::string DecodedSize(const std::string& path) {
    auto r = test::RunProgram("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                   "stream=width,height", "-of", "csv=p=0", path});
    // Keeps the first line and drops one trailing comma, so "720,576,\n" becomes "720,576".
    std::string size = r.out.substr(0, r.out.find('\n'));
    if (!size.empty() && size.back() == ',') size.pop_back();
    // With no size printed, the error text is returned instead, so a failed comparison shows why
    // ffprobe gave none.
    return size.empty() ? r.err : size;
  }

  test::TempDir work;
  FirmwareState state;
  test::RecordingWindow window;
};

TEST_F(JpegConversionTest, Mpeg2PalFitsTheRoomAndDecodesAtThePictureSize) {
  Select(StreamKind::Mpeg2, 720, 576, 25.0);
  std::optional<NewStream> stream = ConvertJpeg(state, window, 40000);
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(stream->Path, work.File("$jpg_res.m2v"));
  EXPECT_EQ(state.ImagePath, stream->Path);
  EXPECT_EQ(stream->Start, 0);
  EXPECT_LE(stream->Length, 40000);
  // With Start at 0, the stream is the whole file, so both sizes must agree.
  EXPECT_EQ(test::TempDir::FileSize(stream->Path), stream->Length);
  EXPECT_EQ(window.log.front(), "Begin to convert JPEG image using Dichotomy method.");
  // Entry 0 is the opening line, so entry 1 belongs to the first attempt.
  EXPECT_THAT(window.log[1], StartsWith("Converting using bitrate 7000kbps - file size= "));
  EXPECT_EQ(window.log.back(), "Finished!");
  EXPECT_FALSE(state.NtscRate);
  EXPECT_EQ(DecodedSize(stream->Path), "720,576");
  for (const char* gone : {"$jpg_res.bmp", "$jpg_res.jpg", "$tmp.yuv"}) EXPECT_FALSE(FileExists(work.File(gone)));
}

TEST_F(JpegConversionTest, Mpeg4NtscSkipsTheEncoderHeader) {
  Select(StreamKind::Mpeg4, 720, 480, 29.97);
  std::optional<NewStream> stream = ConvertJpeg(state, window, 30000);
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(stream->Start, 10);
  EXPECT_LE(stream->Length, 30000);
  // The ten skipped bytes are in the file but not in Length, so a 30010-byte file would still fit
  // a room of 30000.
  EXPECT_EQ(test::TempDir::FileSize(stream->Path), stream->Length + 10);
  EXPECT_TRUE(state.NtscRate);
  EXPECT_THAT(window.log[1], StartsWith("Converting using quantizer 15 - file size= "));
  EXPECT_EQ(DecodedSize(stream->Path), "720,480");
  const std::vector<uint8_t> bytes = ReadWholeFile(stream->Path);
  // The stream has to begin right on a start code, whose prefix is 0, 0, 1.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 10, bytes.begin() + 14), (std::vector<uint8_t>{0, 0, 1, 0}));
}

TEST_F(JpegConversionTest, RoomThatNothingFitsFailsAfterTheLastAttempt) {
  Select(StreamKind::Mpeg4, 352, 288, 25.0);
  EXPECT_FALSE(ConvertJpeg(state, window, 50).has_value());
  // rfind with position 0 can match only at the start of a line, so this counts one line per
  // quantizer tried.
  EXPECT_EQ(std::count_if(window.log.begin(), window.log.end(),
                          [](const std::string& l) { return l.rfind("Converting using quantizer", 0) == 0; }),
            15);
  EXPECT_EQ(window.log.back(), "Sorry, I can not convert image into MPEG4...\rYou can try to convert it with other converters.");
  // Stops here unless there is exactly one message, since the next lines index it.
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].text, "Sorry, I can not convert image into MPEG4...!");
  EXPECT_EQ(window.messages[0].caption, "ERROR!");
  EXPECT_TRUE(FileExists(work.File("$jpg_res.m4v"))) << "the last output stays";
}

TEST_F(JpegConversionTest, MissingProgramsEndWithoutOutput) {
  test::TempDir empty_tools;
  // Replaces the directory set by the constructor with an empty one, so the first program needed,
  // pvw32con, cannot be started.
  state.AppDir = empty_tools.path();
  Select(StreamKind::Mpeg2, 720, 576, 25.0);
  EXPECT_FALSE(ConvertJpeg(state, window, 40000).has_value());
  EXPECT_THAT(window.log.front(), StartsWith("Cannot start " + empty_tools.path() + "/pvw32con: "));
  // The failure to start is only logged; the single message box reports the missing target file.
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].text, "Error with target file creation!");
  EXPECT_EQ(window.messages[0].caption, "Error!");
  EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
}

}  // namespace
}  // namespace mirvane
