// The JPEG road with the real programs of the build directory.

#include "convert/JpegConversion.h"

#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/FileIo.h"
#include "platform/DiskFiles.h"
#include "platform/ProcessRunner.h"
#include "platform/WorkDir.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs ConvertJpeg on real JPEG files with the real external programs and checks the video stream
// it leaves in a temporary directory. A test describes the target picture with Select, then calls
// Convert with a room in bytes, which stores the room in the shared request and keeps the full
// result for later checks. The returned stream is then compared with the file on disk, the
// recorded log and what ffprobe or ffmpeg decode. Request and log live as long as the test, so
// settings from one conversion carry over to the next unless they are overwritten.
class JpegConversionTest : public ::testing::Test {
 protected:
  // Touches just these four fields; source, choices, aspect code and room keep what the test set
  // before.
  void Select(StreamKind kind, int width, int height, double rate) {
    PictureRecord& r = request.picture;
    r.Kind = kind;
    r.Width = width;
    r.Height = height;
    r.FrameRate = rate;
  }

  // The stream when the conversion fitted one into the room.
  std::optional<NewStream> Convert(int32_t room) {
    request.room = room;
    result = ConvertJpeg(request, runner, files, ui);
    // Any other outcome becomes nullopt, but result still holds it, so a failing test can tell
    // NoFit from NoOutput.
    if (result.outcome != ConversionResult::Outcome::Converted) return std::nullopt;
    return result.stream;
  }

  // Width and height of the picture ffmpeg decodes from the stream, as "W,H".
  static std::string DecodedSize(const std::string& path) {
    auto r = test::RunProgram("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                   "stream=width,height", "-of", "csv=p=0", path});
    // Keeps the first line of the output, or all of it when there is no newline. A trailing comma
    // from the csv writer is dropped so that the text compares equal to "720,576".
    std::string size = r.out.substr(0, r.out.find('\n'));
    if (!size.empty() && size.back() == ',') size.pop_back();
    // With nothing on standard output the error text is returned instead, so a failed comparison
    // prints the reason.
    return size.empty() ? r.err : size;
  }

  // Must be declared before request, whose initializer calls work.path(): members are initialized
  // in declaration order.
  test::TempDir work;
  ConversionRequest request{std::string(MIRVANE_TEST_DATA) + "/photo_640x480.jpg", work.path()};
  ProcessRunner runner{MIRVANE_BUILD_DIR};
  DiskFiles files;
  test::RecordingFrontEnd ui;
  ConversionResult result;
};

TEST_F(JpegConversionTest, Mpeg2PalFitsTheRoomAndDecodesAtThePictureSize) {
  Select(StreamKind::Mpeg2, 720, 576, 25.0);
  std::optional<NewStream> stream = Convert(40000);
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(stream->Path, work.File("$jpg_res.m2v"));
  EXPECT_EQ(stream->Start, 0);
  EXPECT_LE(stream->Length, 40000);
  EXPECT_EQ(test::TempDir::FileSize(stream->Path), stream->Length);
  EXPECT_EQ(ui.log.front(), "Begin to convert JPEG image using Dichotomy method.");
  // The first rate is the one whose frame time at 25 fps carries the room;
  // the encoder fills it within 1%.
  EXPECT_EQ(ui.log[1], "Converting using bitrate 8000kbps - file size= " + std::to_string(stream->Length));
  EXPECT_GE(stream->Length, 40000 * 99 / 100);
  EXPECT_EQ(ui.log.back(), "Finished!");
  EXPECT_EQ(DecodedSize(stream->Path), "720,576");
  for (const char* gone : {"$jpg_res.bmp", "$jpg_res.jpg", "$tmp.yuv"}) EXPECT_FALSE(FileExists(work.File(gone)));
}

TEST_F(JpegConversionTest, Mpeg4NtscSkipsTheEncoderHeader) {
  Select(StreamKind::Mpeg4, 720, 480, 29.97);
  std::optional<NewStream> stream = Convert(30000);
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(stream->Start, 10);
  EXPECT_LE(stream->Length, 30000);
  // Length leaves out the 10 bytes before Start, so the room bounds the stream without the header,
  // not the whole file.
  EXPECT_EQ(test::TempDir::FileSize(stream->Path), stream->Length + 10);
  EXPECT_THAT(ui.log[1], StartsWith("Converting using quantizer 1 - file size= ")) << "the finest first";
  EXPECT_EQ(DecodedSize(stream->Path), "720,480");
  const std::vector<uint8_t> bytes = ReadWholeFile(stream->Path);
  // The stream proper has to begin on a start code, the prefix 0, 0, 1 and then the code 0; a
  // wrong Start would show here.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 10, bytes.begin() + 14), (std::vector<uint8_t>{0, 0, 1, 0}));
}

TEST_F(JpegConversionTest, AProgressiveJpegIsConverted) {
  request.source = std::string(MIRVANE_TEST_DATA) + "/photo_progressive.jpg";
  Select(StreamKind::Mpeg2, 720, 576, 25.0);
  std::optional<NewStream> stream = Convert(30000);
  ASSERT_TRUE(stream.has_value()) << ui.log.back();
  EXPECT_EQ(DecodedSize(stream->Path), "720,576");
}

TEST_F(JpegConversionTest, AnExifOrientationIsUndoneBeforeTheUsersTurn) {
  // The photo with an EXIF segment saying "turn 90 degrees clockwise to
  // show" (orientation 6), right after its start of image.
  const std::vector<uint8_t> photo = test::ReadTestData("photo_640x480.jpg");
  // The length field counts itself but not the two marker bytes: 0x0022 is 34 of the 36 bytes
  // here, so it must follow any change to the array.
  const std::vector<uint8_t> exif = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                     0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> turned(photo.begin(), photo.begin() + 2);
  turned.insert(turned.end(), exif.begin(), exif.end());
  turned.insert(turned.end(), photo.begin() + 2, photo.end());
  test::TempDir sources;
  Select(StreamKind::Mpeg2, 720, 576, 25.0);
  // The EXIF photo as it is, and the plain one turned by the user: the same
  // picture. Then both turned once more by the user.
  struct Case {
    // The plain rotation is the EXIF one plus 90, modulo 360; the last case covers the wrap, 270 +
    // 90 = 360, which is 0.
    int exif_photo_rotation, plain_photo_rotation;
  } cases[] = {{0, 90}, {90, 180}, {270, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exif_photo_rotation);
    request.source = sources.Write("turned.jpg", turned);
    request.choices.rotation = c.exif_photo_rotation;
    ASSERT_TRUE(Convert(30000).has_value());
    // Read before the second conversion, which writes to the same path.
    const std::vector<uint8_t> from_exif = ReadWholeFile(work.File("$jpg_res.m2v"));
    request.source = std::string(MIRVANE_TEST_DATA) + "/photo_640x480.jpg";
    request.choices.rotation = c.plain_photo_rotation;
    ASSERT_TRUE(Convert(30000).has_value());
    EXPECT_EQ(from_exif, ReadWholeFile(work.File("$jpg_res.m2v")));
  }
}

// The length of the run of bright (circle) pixels through the centre of a
// decoded grey frame, along a row (dx = 1) or a column.
int BrightRun(const std::string& grey, int width, int cx, int cy, bool along_row) {
  const auto bright = [&](int x, int y) {
    // The threshold lies about midway between the grey background, 128, and the white circle, 255.
    // Without the cast, values above 127 would be negative where char is signed.
    return static_cast<unsigned char>(grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]) > 190;
  };
  int run = bright(cx, cy) ? 1 : 0;
  if (run == 0) return 0;
  // Walks outward from the centre in both directions; k starts at 1, so the centre pixel is
  // counted once.
  for (int step : {-1, 1}) {
    for (int k = 1;; ++k) {
      const int x = along_row ? cx + step * k : cx, y = along_row ? cy : cy + step * k;
      // The bounds come before bright(), which indexes the frame unchecked. The frame's height is
      // derived from its size divided by the width.
      if (x < 0 || y < 0 || x >= width || y >= static_cast<int>(grey.size()) / width || !bright(x, y)) break;
      ++run;
    }
  }
  return run;
}

TEST_F(JpegConversionTest, ACircleOfAWidePhotoStaysRoundOnA43Screen) {
  // A 16:9 photo: a white circle on grey.
  test::TempDir sources;
  const std::string photo = sources.File("circle.jpg");
  const auto made = test::RunProgram(
      "/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=0x808080:s=1280x720,format=yuvj420p", "-vf",
                          "geq=lum='if(lt(hypot(X-640,Y-360),250),255,128)':cb=128:cr=128", "-frames:v", "1",
                          "-q:v", "2", photo});
  ASSERT_EQ(made.status, 0) << made.err;
  request.source = photo;
  Select(StreamKind::Mpeg2, 720, 576, 25.0);
  request.aspect_code = 2;  // 4:3: a PAL pixel is 16/15 as wide as high on the screen
  struct Case {
    PictureShape shape;
    bool round;
  } cases[] = {{PictureShape::Fit, true}, {PictureShape::Fill, true}, {PictureShape::Stretch, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    request.choices.shape = c.shape;
    const std::optional<NewStream> stream = Convert(120000);
    ASSERT_TRUE(stream.has_value());
    const auto decoded =
        test::RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-i", stream->Path, "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // One byte per grey pixel, so this size also proves that exactly one frame was decoded.
    ASSERT_EQ(decoded.out.size(), 720u * 576u);
    const double width_on_screen = BrightRun(decoded.out, 720, 360, 288, true) * 16.0 / 15.0;
    const int height = BrightRun(decoded.out, 720, 360, 288, false);
    // Rules out a division by zero and a stray bright speck taken for the circle.
    ASSERT_GT(height, 100);
    // The circle is 500 pixels across. Stretched, it becomes 500 * 720 / 1280 = 281 wide and 500 *
    // 576 / 720 = 400 high; 281.25 * 16 / 15 = 300 on screen, and 300 / 400 = 0.75. Fit scales the
    // height to 300 as well, which gives 1.
    const double roundness = width_on_screen / height;
    if (c.round)
      EXPECT_NEAR(roundness, 1.0, 0.03);
    else
      EXPECT_NEAR(roundness, 0.75, 0.03) << "stretched: a 16:9 photo is squeezed to three quarters of its width";
  }
}

TEST_F(JpegConversionTest, RoomThatNothingFitsFailsAfterTheLastAttempt) {
  Select(StreamKind::Mpeg4, 352, 288, 25.0);
  EXPECT_FALSE(Convert(50).has_value());
  // The search ends once the coarsest quantizer, 31, is too long: nothing
  // shorter exists.
  std::vector<std::string> tried;
  for (const std::string& line : ui.log) {
    // Cuts off the size, so the entries compare by quantizer alone.
    if (line.rfind("Converting using quantizer", 0) == 0) tried.push_back(line.substr(0, line.find(" - file size= ")));
  }
  ASSERT_FALSE(tried.empty());
  EXPECT_EQ(tried.front(), "Converting using quantizer 1");
  EXPECT_EQ(tried.back(), "Converting using quantizer 31");
  // Stepping through all whole quantizers from 1 to 31 would take 31 attempts; the bound demands a
  // search that skips some.
  EXPECT_LE(tried.size(), 15u);
  EXPECT_EQ(ui.log.back(), "Sorry, I can not convert image into MPEG4...\rYou can try to convert it with other converters.");
  EXPECT_EQ(result.outcome, ConversionResult::Outcome::NoFit);
  EXPECT_TRUE(FileExists(work.File("$jpg_res.m4v"))) << "the last output stays";
}

TEST_F(JpegConversionTest, MissingProgramsEndWithoutOutput) {
  test::TempDir empty_tools;
  ProcessRunner nowhere(empty_tools.path());
  // Set by hand because Convert, which normally stores the room, would use the fixture's working
  // runner.
  request.room = 40000;
  Select(StreamKind::Mpeg2, 720, 576, 25.0);
  EXPECT_EQ(ConvertJpeg(request, nowhere, files, ui).outcome, ConversionResult::Outcome::NoOutput);
  // The failed start is the first thing logged, ahead of any message about converting.
  EXPECT_THAT(ui.log.front(), StartsWith("Cannot start " + empty_tools.path() + "/pvw32con: "));
}

}  // namespace
}  // namespace mirvane
