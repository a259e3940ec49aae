// xvid_encraw reads exactly one frame's bytes, from a file or a pipe, and
// names the file, what it holds and what the frame needs when it is short.
#include "xvid_encraw/RawFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

#include "support/TempDir.h"

namespace tools {
namespace {

using mirvane::test::TempDir;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::vector<uint8_t> Pattern(std::size_t n) {
  std::vector<uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST(ReadRawFrame, ReadsTheFramesBytesAndNoMore) {
  constexpr std::size_t kFrame = 176 * 144 * 3 / 2;
  const std::vector<uint8_t> file = Pattern(2 * kFrame + 5);
  struct Case {
    const char* name;
    std::size_t file_size;
  } cases[] = {{"exactly one frame", kFrame}, {"a frame and some", kFrame + 1}, {"two frames and some", 2 * kFrame + 5}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.Write("frame.yuv", std::vector<uint8_t>(file.begin(), file.begin() + c.file_size));
    const RawFrame frame = ReadRawFrame(path, kFrame, "a 176x144 I420 frame");
    ASSERT_EQ(frame.size, kFrame) << c.name;
    EXPECT_THAT(frame.bytes(), ElementsAreArray(file.data(), kFrame)) << c.name;
  }
}

TEST(ReadRawFrame, ShortOrMissingFileNamesWhatFailed) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::string> message;
  } cases[] = {
      {"one byte short", dir.Write("short.yuv", Pattern(99)), {"short.yuv: 99 bytes, a 10x6 frame needs 100"}},
      {"empty", dir.Write("empty.yuv", {}), {"empty.yuv: 0 bytes, a 10x6 frame needs 100"}},
      {"missing", dir.File("missing.yuv"), {"missing.yuv: cannot open the raw frame", "No such file"}},
      {"a directory", dir.path(), {dir.path() + ": read failed at offset 0"}},
  };
  for (const Case& c : cases) {
    try {
      ReadRawFrame(c.path, 100, "a 10x6 frame");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::runtime_error& e) {
      for (const std::string& part : c.message) EXPECT_THAT(e.what(), HasSubstr(part)) << c.name;
    }
  }
}

// A pipe hands its bytes over in pieces and tells no size: the read goes on
// until the frame is whole.
TEST(ReadRawFrame, ReadsAPipeUntilTheFrameIsWhole) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::vector<uint8_t> bytes = Pattern(3000);  // within the pipe's buffer
  ASSERT_EQ(::write(fds[1], bytes.data(), 1000), 1000);
  ASSERT_EQ(::write(fds[1], bytes.data() + 1000, 2000), 2000);
  ::close(fds[1]);
  const RawFrame frame = ReadRawFrame("/proc/self/fd/" + std::to_string(fds[0]), 2500, "a frame");
  ::close(fds[0]);
  EXPECT_THAT(frame.bytes(), ElementsAreArray(bytes.data(), 2500));
}

}  // namespace
}  // namespace tools
