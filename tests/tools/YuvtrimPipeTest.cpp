// yuvtrim in the pipe it was made for: the scaler's headerless frame still
// carries the 6-byte frame header, and after yuvtrim exactly the samples of
// one I420 frame remain.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

struct FrameCase {
  const char* name;
  int width;
  int height;
  // Holds the whole jpeg2yuv option, flag included, because it is spliced into the shell command
  // as it stands.
  const char* rate;
  friend std::ostream& operator<<(std::ostream& out, const FrameCase& c) { return out << c.name; }
};

class YuvtrimPipe : public ::testing::TestWithParam<FrameCase> {};

TEST_P(YuvtrimPipe, LeavesOneBareI420Frame) {
  const FrameCase& c = GetParam();
  mirvane::test::TempDir dir;
  const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
  ASSERT_EQ(mirvane::test::RunProgram(FFMPEG_PROGRAM, {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=" + size,
                                                       "-frames:v", "1", dir.File("in.jpg")})
                .status,
            0);
  const std::string scaled = dir.File("scaled"), trimmed = dir.File("trimmed");
  // tee keeps a copy of the scaler's output, so the test can compare what entered yuvtrim with
  // what left it. The single quotes keep each temporary path one shell word.
  const std::string pipe = std::string(JPEG2YUV_PROGRAM) + " -Ip -L0 -n1 -v0 " + c.rate + " -j '" +
                           dir.File("in.jpg") + "' | " + YUVSCALER_PROGRAM + " -v 0 -M NO_HEADER | tee '" + scaled +
                           "' | " + YUVTRIM_PROGRAM + " > '" + trimmed + "'";
  const auto run = mirvane::test::RunProgram("/bin/sh", {"-c", pipe});
  // A shell pipeline returns the status of its last command, here yuvtrim; a failure further up
  // has to show in the checks on the bytes below.
  ASSERT_EQ(run.status, 0) << run.err;

  const auto before = dir.Read("scaled");
  const auto after = dir.Read("trimmed");
  // Must stop the test here, since the iterators below step six bytes in.
  ASSERT_GE(before.size(), 6u);
  EXPECT_EQ(std::string(before.begin(), before.begin() + 6), "FRAME\n");
  // For 176 x 144 this is 38016 bytes: 25344 of luma and 12672 of chroma.
  EXPECT_EQ(after.size(), static_cast<std::size_t>(c.width) * c.height * 3 / 2);
  // With both ends given, std::equal also compares lengths, so the scaler's output must be exactly
  // six bytes longer.
  EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin() + 6, before.end()));
}

INSTANTIATE_TEST_SUITE_P(Frames, YuvtrimPipe,
                         ::testing::Values(FrameCase{"pal", 720, 576, "-f25"}, FrameCase{"ntsc", 720, 480, "-f29.97"},
                                           FrameCase{"small", 176, 144, "-f25"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
