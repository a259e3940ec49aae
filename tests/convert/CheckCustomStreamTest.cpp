#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/IoError.h"
#include "convert/CheckCustomStream.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingWindow.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;
using ::testing::ElementsAre;

TEST(CheckCustomStream, FindsWhereTheStreamStarts) {
  const Bytes pal_m2v = test::ReadTestData("pal_720x576.m2v");
  const Bytes pal_m4v = test::ReadTestData("pal_720x576.m4v");
  struct Case {
    const char* name;
    Bytes bytes;
    StreamKind kind;
    int32_t start;
  } cases[] = {
      {"elementary MPEG-2 stream", pal_m2v, StreamKind::Mpeg2, 0},
      {"MPEG-4 file: its video object start code", pal_m4v, StreamKind::Mpeg4, 10},
      // The picture start code also marks video; for MPEG-2 the stream starts there.
      {"picture start first", {0x47, 0x00, 0x00, 0x01, 0xB6, 0x00, 0x00, 0x01, 0xB3}, StreamKind::Mpeg2, 1},
      {"only code in the last four bytes", {0x47, 0x47, 0x00, 0x00, 0x01, 0xB3}, StreamKind::Mpeg2, 2},
      {"overlapping zeros", {0x00, 0x00, 0x00, 0x01, 0xB3, 0x11}, StreamKind::Mpeg2, 1},
      // The video object start code lies before the first picture start code.
      {"second search starts again at 0", {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x20, 0x00, 0x00, 0x01, 0xB6}, StreamKind::Mpeg4, 0},
      // An MPEG-2 stream passes as MPEG-4: its picture start code is 00 00 01 00.
      {"MPEG-2 stream checked as MPEG-4", pal_m2v, StreamKind::Mpeg4, 42},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Write("s.mpg", c.bytes);
    const StreamCheck check = CheckCustomStream(path, c.kind);
    const std::optional<NewStream>& stream = check.stream;
    ASSERT_TRUE(stream) << c.name;
    EXPECT_EQ(stream->Path, path) << c.name;
    EXPECT_EQ(stream->Start, c.start) << c.name;
    EXPECT_EQ(stream->Length, static_cast<int32_t>(c.bytes.size()) - c.start) << c.name;
    EXPECT_EQ(check.error, "") << c.name;
  }
}

TEST(CheckCustomStream, RefusesFilesWithoutTheCodesItNeeds) {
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
  EXPECT_THROW(CheckCustomStream(dir.File("none.m2v"), StreamKind::Mpeg2), IoError);
}

}  // namespace
}  // namespace mirvane
