/*
 * Checks the lines that tell a user why a pipeline failed, and the form in which a path is handed
 * to a program. StageFailureLines goes through the stages in order and tells a failed start, an
 * end by signal and a plain exit status apart, with the kept error lines indented below.
 * AsPathArgument puts "./" before a leading dash, which a program could otherwise take for an
 * option.
 */
#include "platform/StageFailure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Paths.h"

namespace mirvane {
namespace {

using ::testing::ElementsAreArray;

TEST(StageFailureLines, NameEachFailedProgramAndHowItEnded) {
  // Results carry no names and are matched to these stages by position. A status of 128 + 13 = 141
  // for the first one thus reads "jpeg2yuv was ended by signal 13."
  const std::vector<Stage> pipeline = {{"jpeg2yuv", {}}, {"mpeg2enc", {}}};
  struct Case {
    const char* name;
    std::vector<StageResult> results;
    std::vector<std::string> lines;
  } cases[] = {
      {"all succeeded", {{true, 0, {"chatter on stderr"}}, {true, 0, {}}}, {}},
      {"exit status", {{true, 0, {}}, {true, 1, {"**ERROR: [mpeg2enc] Could not write", "disk full"}}},
       {"mpeg2enc failed with exit status 1.", "    **ERROR: [mpeg2enc] Could not write", "    disk full"}},
      {"signals, each stage in order",
       {{true, 128 + 13, {}}, {true, 128 + 9, {}}},
       {"jpeg2yuv was ended by signal 13.", "mpeg2enc was ended by signal 9."}},
      {"not started", {{true, 0, {}}, {false, -1, {}}}, {"mpeg2enc could not be started."}},
      {"a runner that reports fewer stages", {{true, 0, {}}}, {"mpeg2enc could not be started."}},
  };
  for (const Case& c : cases) EXPECT_THAT(StageFailureLines(pipeline, c.results), ElementsAreArray(c.lines)) << c.name;
}

TEST(AsPathArgument, OnlyARelativeNameWithALeadingDashChanges) {
  struct Case {
    const char* path;
    const char* argument;
  } cases[] = {
      {"-photo.jpg", "./-photo.jpg"},
      {"--o", "./--o"},
      {"-", "./-"},
      {"dir/-photo.jpg", "dir/-photo.jpg"},
      {"/pictures/-a photo.jpg", "/pictures/-a photo.jpg"},
      {"./-x", "./-x"},
      {"photo.jpg", "photo.jpg"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AsPathArgument(c.path), c.argument) << c.path;
}

}  // namespace
}  // namespace mirvane
