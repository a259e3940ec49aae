// The real decoder and the command line on the real streams of tests/data:
// extracted streams come back byte for byte and decode with ffmpeg, decoded
// pictures have the stream's size and resemble ffmpeg's decode.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/FileIo.h"
#include "export/ExportFixtures.h"
#include "export/TgaDecoder.h"
#include "export/TgaPreview.h"
#include "commands/ViewPicture.h"
#include "platform/ProcessRunner.h"
#include "support/RecordingFrontEnd.h"
#include "support/TestSession.h"
#include "support/RunProgram.h"

namespace mirvane {
namespace {

using test::Bytes;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// In dB. With a peak of 255 this allows a mean squared error of about 6.5 per byte (255 * 255 /
// 10^4), so two decoders may round differently but a shifted or wrongly coloured picture fails.
constexpr double kMinPsnr = 40.0;

struct RealStream {
  std::string file;
  int width;
  int height;
};
// The order matters: TwoViewsGiveTwoPreviewsOfTheirOwn takes entry 0 as the PAL stream and entry 1
// as the NTSC stream.
const RealStream kMpeg2Streams[] = {
    {"pal_720x576.m2v", 720, 576}, {"ntsc_720x480.m2v", 720, 480}, {"small_176x144.m2v", 176, 144}};

// A flash dump holding the PAL stream in blocks of 0x7E0 behind 32-byte
// gaps, the NTSC stream in one piece and the PAL MPEG-4 stream as a chunk with
// its size record: grid rows 1, 2 and 3.
Bytes ComposedFirmware() {
  test::FirmwareComposer fw(1u << 20);
  // The filler runs through 0x90 to 0xB4 and so has no 0x00 or 0x01 byte: it cannot form an MPEG
  // start code (00 00 01) that a search would take for a stream.
  for (size_t k = 0; k < fw.size(); ++k) fw.bytes()[k] = static_cast<uint8_t>(0x90 + (k * 7) % 37);
  fw.FlashSignature();
  Bytes gap(32, 0x00);
  // The first 8 bytes of the gap stay zero, the rest count up from 0x48 to 0x5F.
  for (size_t k = 8; k < gap.size(); ++k) gap[k] = static_cast<uint8_t>(0x40 + k);
  // A block of 0x7E0 (2016) bytes and its 32-byte gap make 2048 bytes, so with the start at
  // 0x10020 each block begins 32 bytes past a multiple of 2048. TwoViewsGiveTwoPreviewsOfTheirOwn
  // repeats the offsets, gap and block size used here and on the next line by hand; change them
  // together.
  fw.PlaceMpeg2(0x10020, test::ReadTestData("pal_720x576.m2v"), {.gap = gap, .block_size = 0x7E0, .zero_fill = 2});
  fw.PlaceMpeg2(0x40000, test::ReadTestData("ntsc_720x480.m2v"), {.zero_fill = 2, .b9_pairs = 100});
  const auto chunk = fw.PlaceMpeg4Chunk(0x60000, test::Mpeg4ChunkData(test::ReadTestData("pal_720x576.m4v")), false);
  // The size record must carry the stream's own length, so it is taken from where the composer put
  // the stream, not from the chunk, which may hold more.
  const uint32_t n = static_cast<uint32_t>(chunk.stream_end - chunk.stream_start);
  fw.Fill(chunk.stream_end, 0x1000, 0x00).SizeRecord(chunk.stream_end + 0x1000, n);
  return fw.bytes();
}

// The decoded picture of `tga` against ffmpeg's decode of `stream`.
void ExpectResemblance(const std::string& tga, const std::string& stream, int width, int height) {
  // The picture number only has to be some value here; the caption it ends up in is not checked.
  const auto picture = LoadTgaPreview(tga, 1);
  ASSERT_TRUE(picture) << tga;
  EXPECT_EQ(std::make_pair(picture->width, picture->height), std::make_pair(width, height)) << stream;
  const Bytes reference = test::FfmpegBgr(stream);
  // Psnr needs two pictures of the same size, so a difference must end the check before it is
  // called.
  ASSERT_EQ(reference.size(), picture->bgr.size()) << stream;
  EXPECT_GE(test::Psnr(picture->bgr, reference), kMinPsnr) << stream;
}

// Skipping in SetUp keeps the test bodies from running at all where the decoder has not been
// built.
class RealDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveMpeg2Decode()) GTEST_SKIP() << "mpeg2decode is not built";
  }
  test::TempDir files;
};

TEST_F(RealDecoderTest, DecodesAnUncompressed24BitPictureOfTheStreamsSize) {
  ProcessRunner runner(MIRVANE_BUILD_DIR);
  for (const RealStream& s : kMpeg2Streams) {
    test::RecordingFrontEnd ui;
    const std::string stream = std::string(MIRVANE_TEST_DATA) + "/" + s.file;
    // The last argument is a base name to which ".tga" is appended, so the picture of
    // pal_720x576.m2v is read back as pal_720x576.m2v.tga.
    DecodeToTga(runner, ui, StreamKind::Mpeg2, stream, files.File(s.file));
    const Bytes tga = files.Read(s.file + ".tga");
    ASSERT_GE(tga.size(), 18u) << s.file;
    EXPECT_EQ(tga[2], 2) << "uncompressed true-colour";
    EXPECT_EQ(tga[16], 24) << "bits per pixel";
    // An exact size: the 18-byte header and three bytes per pixel, with no identification, colour
    // map or footer. For 720x576 that is 18 + 1244160 = 1244178 bytes.
    EXPECT_EQ(tga.size(), 18u + 3u * static_cast<size_t>(s.width * s.height)) << s.file;
    ExpectResemblance(files.File(s.file + ".tga"), stream, s.width, s.height);
  }
}

TEST_F(RealDecoderTest, TwoViewsGiveTwoPreviewsOfTheirOwn) {
  test::TestSession t;
  Session& session = t.session;
  FirmwareState& state = session.firmware;
  state.FirmwarePath = files.Write("fw.bin", ComposedFirmware());
  // Taken after the file is written, so that the state describes the very file on disk.
  state.Identity = StatusOf(state.FirmwarePath)->identity;
  test::RecordingFrontEnd ui;
  // The records as the analysis would fill them.
  const RealStream* streams[] = {&kMpeg2Streams[0], &kMpeg2Streams[1]};
  PictureRecord& pal = state.Pictures[0];
  pal.Kind = StreamKind::Mpeg2;
  pal.StreamStart = 0x10020;
  // The end is exclusive and counts the gaps inside the stream. The PAL stream has 32800 bytes: 16
  // full blocks of 2016 and a rest of 544, hence 16 gaps or 512 bytes, and an end at 0x10020 +
  // 33312 = 0x18240. The division gives the number of gaps because the length is no multiple of
  // the block size. A new test stream needs new numbers here.
  pal.StreamEnd = 0x10020 + 32800 + (32800 / 0x7E0) * 32;
  pal.GapSize = 32;
  pal.BlockSize = 0x7E0;
  PictureRecord& ntsc = state.Pictures[1];
  ntsc.Kind = StreamKind::Mpeg2;
  ntsc.StreamStart = 0x40000;
  ntsc.StreamEnd = 0x40000 + 28283;
  // A stream in one piece is a single block as long as the stream, with no gap size set.
  ntsc.BlockSize = 28283;

  for (int k = 0; k < 2; ++k) {
    // The selection counts from 0, the captions checked below from 1.
    session.selected = k;
    ViewPicture(session, ui);
  }
  ASSERT_EQ(ui.previews.size(), 2u);
  EXPECT_THAT(ui.messages, ::testing::IsEmpty());
  for (int k = 0; k < 2; ++k) {
    const PreviewPicture& p = ui.previews[static_cast<size_t>(k)];
    const RealStream& s = *streams[k];
    EXPECT_EQ(p.caption, "BackGround #" + std::to_string(k + 1) + "  " + std::to_string(s.width) + "x" +
                             std::to_string(s.height));
    // Shown at its shape on the TV: 4:3 pictures are 768 (PAL) or 640 (NTSC)
    // square pixels wide.
    EXPECT_EQ(std::make_pair(p.outer_width, p.outer_height), std::make_pair(s.height == 576 ? 768 : 640, s.height + 24));
    const Bytes reference = test::FfmpegBgr(std::string(MIRVANE_TEST_DATA) + "/" + s.file);
    // The pixels keep the stream's own size; only the outer size follows the shape on the TV. A
    // 720x576 picture still has 720 pixels a row though it is shown 768 wide.
    ASSERT_EQ(p.bgr.size(), reference.size());
    EXPECT_GE(test::Psnr(p.bgr, reference), kMinPsnr) << s.file;
  }
  EXPECT_EQ(std::filesystem::directory_iterator(files.path())->path().filename(), "fw.bin")
      << "only the firmware is left";
}

// A sequence header and a group of pictures header, then the end code: no
// picture to decode. The decoder once copied a frame libmpeg2 never filled in.
const Bytes kNoPictureStream = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x23, 0x07, 0x53, 0x23, 0x80,
                                0x00, 0x00, 0x01, 0xB8, 0x00, 0x00, 0x01, 0xB7};

// The smallest dump these tests need: one stream at 0x1000, for both the view and the command
// line. The view test sets its record by hand from the same offset.
Bytes NoPictureFirmware() {
  test::FirmwareComposer fw(0x8000, 0x11);
  fw.FlashSignature();
  fw.PlaceMpeg2(0x1000, kNoPictureStream, {.zero_fill = 2, .b9_pairs = 4});
  return fw.bytes();
}

TEST_F(RealDecoderTest, ViewOfAStreamWithoutPictureEndsWithTheLoadError) {
  test::TestSession t;
  FirmwareState& state = t.session.firmware;
  state.FirmwarePath = files.Write("fw.bin", NoPictureFirmware());
  state.Identity = StatusOf(state.FirmwarePath)->identity;
  PictureRecord& record = state.Pictures[0];
  record.Kind = StreamKind::Mpeg2;
  record.StreamStart = 0x1000;
  // The stream has 20 bytes, so the exclusive end is 0x1014.
  record.StreamEnd = 0x1000 + static_cast<int32_t>(kNoPictureStream.size());
  record.BlockSize = static_cast<int32_t>(kNoPictureStream.size());
  test::RecordingFrontEnd ui;
  ViewPicture(t.session, ui);
  EXPECT_TRUE(ui.previews.empty());
  // Exactly one message: the failure must be reported, and reported once. The assertion also
  // guards the index below.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Error with loading TGA image!");
}

// --- mirvane-cli extract and tga ---

class ExportCliTest : public ::testing::Test {
 protected:
  // TMP points to a directory of the test's own, so work files the program leaves behind can be
  // noticed there.
  test::ProgramResult Cli(std::vector<std::string> args) {
    return test::RunProgram("mirvane-cli", args, "", {{"TMP", tmp.path()}});
  }
  std::string Data(const std::string& name) const { return std::string(MIRVANE_TEST_DATA) + "/" + name; }

  // Inputs and results go here, apart from tmp, which can therefore be expected to be empty after
  // a command.
  test::TempDir files;
  test::TempDir tmp;
};

TEST_F(ExportCliTest, ExtractGivesBackTheStreamsInEitherByteOrder) {
  const Bytes firmware = ComposedFirmware();
  struct Case {
    int picture;
    std::string stream;  // the file of tests/data it must equal
    int width, height;
  } cases[] = {{1, "pal_720x576.m2v", 720, 576}, {2, "ntsc_720x480.m2v", 720, 480}, {3, "pal_720x576.m4v", 720, 576}};
  for (bool swapped : {false, true}) {
    // Both byte orders are compared with the same unswapped test data, so a swapped dump must give
    // its streams back in normal order.
    const std::string fw = files.Write("fw.bin", swapped ? test::Swapped(firmware) : firmware);
    for (const Case& c : cases) {
      const std::string out = files.File("out" + std::to_string(c.picture));
      auto r = Cli({"extract", fw, "--picture", std::to_string(c.picture), "--output", out});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_THAT(r.out, EndsWith("Search complete!\nOriginal videostream #" + std::to_string(c.picture) + " saved.\n"));
      EXPECT_EQ(files.Read("out" + std::to_string(c.picture)), test::ReadTestData(c.stream))
          << c.stream << (swapped ? ", byte-swapped" : "");
      // An independent decoder reads it as a picture of the stream's size.
      EXPECT_EQ(test::FfmpegBgr(out).size(), 3u * static_cast<size_t>(c.width * c.height)) << c.stream;
    }
  }
  // Checked once after all six extractions, so a work file left by any of them fails the test.
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST_F(ExportCliTest, TgaWritesThePictureOfTheStream) {
  if (!test::HaveMpeg2Decode()) GTEST_SKIP() << "mpeg2decode is not built";
  const std::string fw = files.Write("fw.bin", ComposedFirmware());
  // The output is given without an extension; the picture is then found as ntsc.tga.
  auto r = Cli({"tga", fw, "--picture", "2", "--output", files.File("ntsc"), "--tools", MIRVANE_BUILD_DIR});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, EndsWith("Search complete!\nOriginal TGA picture #2 saved.\n"));
  ExpectResemblance(files.File("ntsc.tga"), Data("ntsc_720x480.m2v"), 720, 480);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST_F(ExportCliTest, TgaWritesAnMpeg4PictureInEitherByteOrderFromTheProgramsOwnTools) {
  if (!test::HaveMpeg2Decode()) GTEST_SKIP() << "the decoders are not built";
  const Bytes firmware = ComposedFirmware();
  for (bool swapped : {false, true}) {
    const std::string fw = files.Write("fw.bin", swapped ? test::Swapped(firmware) : firmware);
    // No --tools: the decoder is found beside the program, whatever the
    // current directory (the tests run in the build directory).
    auto r = Cli({"tga", fw, "--picture", "3", "--output", files.File("mpeg4")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, EndsWith("Search complete!\nOriginal TGA picture #3 saved.\n"));
    ExpectResemblance(files.File("mpeg4.tga"), Data("pal_720x576.m4v"), 720, 576);
  }
}

TEST_F(ExportCliTest, TgaOfAStreamWithoutPictureEndsWithTheSaveError) {
  if (!test::HaveMpeg2Decode()) GTEST_SKIP() << "mpeg2decode is not built";
  const std::string fw = files.Write("fw.bin", NoPictureFirmware());
  auto r = Cli({"tga", fw, "--picture", "1", "--output", files.File("none"), "--tools", MIRVANE_BUILD_DIR});
  EXPECT_EQ(r.status, 1) << r.err;
  // The search itself succeeds here; the command fails only afterwards, when there is no picture
  // to save. That gives status 1, not the 2 or 4 of FailuresAndTheirExitStatuses.
  EXPECT_THAT(r.out, HasSubstr("Search complete!\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("saved.")));
  EXPECT_THAT(r.err, HasSubstr("Error!: Error with saving TGA image!"));
  EXPECT_FALSE(FileExists(files.File("none.tga")));
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST_F(ExportCliTest, FailuresAndTheirExitStatuses) {
  const std::string fw = files.Write("fw.bin", ComposedFirmware());
  const std::string out = files.File("out");
  // Stays empty, so the decoder cannot be found in it.
  test::TempDir no_tools;

  // The dump holds three pictures, so 4 is the first number without a row. It gives the same
  // status 2 as a missing option.
  auto no_row = Cli({"extract", fw, "--picture", "4", "--output", out});
  EXPECT_EQ(no_row.status, 2);
  EXPECT_THAT(no_row.err, HasSubstr("no picture 4"));

  auto no_decoder = Cli({"tga", fw, "--picture", "1", "--output", out, "--tools", no_tools.path()});
  EXPECT_EQ(no_decoder.status, 1);
  EXPECT_THAT(no_decoder.out, HasSubstr("Cannot start " + no_tools.path() +
                                        "/mpeg2decode: No such file or directory\n"
                                        "External programs are looked for in " + no_tools.path() +
                                        " (--tools DIR names another directory)\n"));
  EXPECT_THAT(no_decoder.out, Not(HasSubstr("saved.")));
  // The reason why the decoder did not start goes to standard output, the final error to standard
  // error.
  EXPECT_THAT(no_decoder.err, HasSubstr("Error!: Error with saving TGA image!"));

  auto missing = Cli({"extract", files.File("gone.bin"), "--picture", "1", "--output", out});
  EXPECT_EQ(missing.status, 4);
  EXPECT_THAT(missing.err, HasSubstr("gone.bin: cannot open"));

  // The directory "no" does not exist, so the output cannot be created although the dump is read
  // without trouble.
  auto unwritable = Cli({"extract", fw, "--picture", "1", "--output", files.File("no/dir/out.m2v")});
  EXPECT_EQ(unwritable.status, 4);
  EXPECT_THAT(unwritable.err, HasSubstr("out.m2v: cannot create"));

  // No --output: refused as wrong usage.
  EXPECT_EQ(Cli({"extract", fw, "--picture", "1"}).status, 2);
  // Failed commands above were given this name as their output; none may leave a file under it,
  // with or without the extension.
  EXPECT_FALSE(FileExists(out) || FileExists(out + ".tga"));
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

}  // namespace
}  // namespace mirvane
