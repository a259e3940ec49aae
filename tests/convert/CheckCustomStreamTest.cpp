#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/IoError.h"
#include "convert/CheckCustomStream.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;

// Takes the first part by value, so the copy grows and the caller's bytes stay as they are.
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CheckCustomStream, FindsWhereTheStreamStarts) {
  const Bytes pal_m2v = test::ReadTestData("pal_720x576.m2v");
  const Bytes pal_m4v = test::ReadTestData("pal_720x576.m4v");
  const Bytes vo_data = test::SyntheticMpeg4({.width = 352, .height = 288}, 100);
  // In the overlapping case one more zero stands before 00 00 01 B3, giving 00 00 00 01 B3. The
  // code then starts at offset 1, which a search that drops both zeros after the failed match at
  // offset 0 would miss.
  struct Case {
    const char* name;
    Bytes bytes;
    StreamKind kind;
    int32_t start;
    int width, height;
  } cases[] = {
      {"elementary MPEG-2 stream", pal_m2v, StreamKind::Mpeg2, 0, 720, 576},
      {"MPEG-4 file: its video object start code", pal_m4v, StreamKind::Mpeg4, 10, 720, 576},
      {"overlapping zeros", Join({0x00}, pal_m2v), StreamKind::Mpeg2, 1, 720, 576},
      // The video object start code lies before the first picture start code.
      {"second search starts again at 0", vo_data, StreamKind::Mpeg4, 0, 352, 288},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Write("s.mpg", c.bytes);
    const StreamCheck check = CheckCustomStream(path, c.kind);
    const std::optional<NewStream>& stream = check.stream;
    // Stops the test here, since the lines below dereference the optional; the error text tells
    // why the file was refused.
    ASSERT_TRUE(stream) << c.name << ": " << check.error;
    EXPECT_EQ(stream->Path, path) << c.name;
    EXPECT_EQ(stream->Start, c.start) << c.name;
    // The stream runs from its start to the end of the file: with a start of 10, its length is the
    // file size less 10.
    EXPECT_EQ(stream->Length, static_cast<int32_t>(c.bytes.size()) - c.start) << c.name;
    EXPECT_EQ(check.error, "") << c.name;
    ASSERT_TRUE(check.facts) << c.name;
    EXPECT_EQ(check.facts->kind, c.kind) << c.name;
    EXPECT_EQ(check.facts->width, c.width) << c.name;
    EXPECT_EQ(check.facts->height, c.height) << c.name;
  }
}

TEST(CheckCustomStream, RefusesFilesWithoutTheCodesItNeeds) {
  const Bytes pal_m2v = test::ReadTestData("pal_720x576.m2v");
  const Bytes pal_m4v = test::ReadTestData("pal_720x576.m4v");
  // The first four cases fail in the search for start codes, the later ones in the check of what
  // follows them. The texts are compared whole, so each case also fixes which of several possible
  // complaints is the one reported.
  struct Case {
    const char* name;
    Bytes bytes;
    StreamKind kind;
    std::string message;
  } cases[] = {
      {"no video", Bytes(100, 0x47), StreamKind::Mpeg2, "The file do not contain any video!"},
      {"shorter than a start code", {0x00, 0x00, 0x01}, StreamKind::Mpeg4, "The file do not contain any video!"},
      {"sequence end only", {0x00, 0x00, 0x01, 0xB7}, StreamKind::Mpeg2, "The file do not contain any video!"},
      {"picture start without video object", {0x00, 0x00, 0x01, 0xB6, 0x12}, StreamKind::Mpeg4, "Can not find VOL_start_code!"},
      // The start codes are found, but what follows is no complete stream.
      {"only code in the last four bytes", {0x47, 0x47, 0x00, 0x00, 0x01, 0xB3}, StreamKind::Mpeg2,
       "The file does not contain a complete MPEG2 stream: it ends inside its sequence header!"},
      {"picture start first", Join({0x47, 0x00, 0x00, 0x01, 0xB6}, pal_m2v), StreamKind::Mpeg2,
       "The file does not contain a complete MPEG2 stream: it does not begin with a sequence header 00 00 01 B3!"},
      {"cut short", Bytes(pal_m2v.begin(), pal_m2v.begin() + 20000), StreamKind::Mpeg2,
       "The file does not contain a complete MPEG2 stream: it does not end with the sequence end code 00 00 01 B7!"},
      {"MPEG-4 without a layer", {0x00, 0x00, 0x01, 0x00, 0x47, 0x00, 0x00, 0x01, 0xB6, 0x12}, StreamKind::Mpeg4,
       "The file does not contain a complete MPEG4 stream: no video object layer start code 00 00 01 2x follows "
       "its video object start code!"},
      // The picture start code 00 00 01 00 of MPEG-2 is the video object
      // start code: the kinds are told apart by codes only one kind has.
      {"MPEG-2 stream for an MPEG-4 picture", pal_m2v, StreamKind::Mpeg4,
       "The file contains MPEG2 video, but the picture is MPEG4!"},
      {"MPEG-4 stream for an MPEG-2 picture", pal_m4v, StreamKind::Mpeg2,
       "The file contains MPEG4 video, but the picture is MPEG2!"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const StreamCheck check = CheckCustomStream(dir.Write("s.mpg", c.bytes), c.kind);
    EXPECT_FALSE(check.stream) << c.name;
    EXPECT_EQ(check.error, c.message) << c.name;
  }
}

TEST(CheckCustomStream, MissingFileIsAnInputOutputError) {
  test::TempDir dir;
  // Refusals come back as text in the result, but a file that cannot be opened is reported by
  // exception.
  EXPECT_THROW(CheckCustomStream(dir.File("none.m2v"), StreamKind::Mpeg2), IoError);
}

}  // namespace
}  // namespace mirvane
