#include "convert/FitSearch.h"

#include <functional>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingWindow.h"

namespace mirvane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A fake encoder: output sizes from a function of the setting, recording
// the settings tried.
struct FakeEncoder {
  std::function<int64_t(int32_t)> size_of;
  std::vector<int32_t> tried;
  EncodeFn Fn() {
    return [this](int32_t setting) -> std::optional<int64_t> {
      tried.push_back(setting);
      return size_of(setting);
    };
  }
};

TEST(FitSearch, HalfToEven) {
  EXPECT_EQ(HalfToEven(17), 8);
  EXPECT_EQ(HalfToEven(41), 20);
  EXPECT_EQ(HalfToEven(7), 4);
  EXPECT_EQ(HalfToEven(27999), 14000);
  EXPECT_EQ(HalfToEven(46), 23);
  EXPECT_EQ(HalfToEven(-3), -2);
  EXPECT_EQ(HalfToEven(-1), 0);
}

TEST(FitSearch, WorkedExampleMpeg4) {
  // Too long at quantizers up to 20, fits from 21 on.
  test::RecordingWindow window;
  FakeEncoder encoder{[](int32_t q) -> int64_t { return q <= 20 ? 2000 : 900; }};
  FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encoder.Fn(), window);
  EXPECT_THAT(encoder.tried, ElementsAre(15, 23, 19, 21, 20, 21));
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(r.setting, 21);
  EXPECT_EQ(window.log.front(), "Converting using quantizer 15 - file size= 2000");
  EXPECT_EQ(window.log.back(), "Converting using quantizer 21 - file size= 900");
  EXPECT_EQ(window.progress.back(), 6 * 100 / 15);
}

TEST(FitSearch, Mpeg4RoomThatEveryOutputFits) {
  test::RecordingWindow window;
  FakeEncoder encoder{[](int32_t) -> int64_t { return 100; }};
  FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encoder.Fn(), window);
  EXPECT_THAT(encoder.tried, ElementsAre(15, 8, 5, 4, 3, 2));
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
}

TEST(FitSearch, Mpeg4RoomThatNoOutputFitsRunsOut) {
  test::RecordingWindow window;
  FakeEncoder encoder{[](int32_t) -> int64_t { return 5000; }};
  FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encoder.Fn(), window);
  EXPECT_THAT(encoder.tried, ElementsAreArray({15, 23, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}));
  EXPECT_EQ(r.outcome, FitResult::Outcome::RanOut);
}

TEST(FitSearch, Mpeg2RoomThatEveryOutputFitsClimbsTo14000) {
  test::RecordingWindow window;
  FakeEncoder encoder{[](int32_t) -> int64_t { return 10; }};
  FitResult r = FitSearch(StreamKind::Mpeg2, 1000, encoder.Fn(), window);
  ASSERT_EQ(encoder.tried.size(), 15u);
  EXPECT_EQ(encoder.tried[0], 7000);
  EXPECT_EQ(encoder.tried[1], 10500);
  EXPECT_EQ(encoder.tried[14], 14000);
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(window.log[0], "Converting using bitrate 7000kbps - file size= 10");
}

TEST(FitSearch, ExactFitEndsAtOnceAndHeaderSkipCounts) {
  test::RecordingWindow window;
  // MPEG-4 sizes include the 10 header bytes: 1010 is exactly a room of 1000.
  FakeEncoder encoder{[](int32_t q) -> int64_t { return q == 23 ? 1010 : 5000; }};
  FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encoder.Fn(), window);
  EXPECT_THAT(encoder.tried, ElementsAre(15, 23));
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(window.log.back(), "Converting using quantizer 23 - file size= 1010");
}

TEST(FitSearch, NegativeRoomRunsOut) {
  test::RecordingWindow window;
  FakeEncoder encoder{[](int32_t) -> int64_t { return 0; }};
  EXPECT_EQ(FitSearch(StreamKind::Mpeg2, -5, encoder.Fn(), window).outcome, FitResult::Outcome::RanOut);
  EXPECT_EQ(encoder.tried.size(), 100u);
}

TEST(FitSearch, NoOutputEndsWithoutALogLine) {
  test::RecordingWindow window;
  FitResult r = FitSearch(StreamKind::Mpeg2, 1000, [](int32_t) { return std::optional<int64_t>(); }, window);
  EXPECT_EQ(r.outcome, FitResult::Outcome::NoOutput);
  EXPECT_TRUE(window.log.empty());
}

TEST(FitSearch, EmptyOutputCountsAsTooLong) {
  // An MPEG-2 encoder that gives up above 11500 kbit/s leaves empty files.
  test::RecordingWindow window;
  FakeEncoder encoder{[](int32_t b) -> int64_t { return b > 11500 ? 0 : 30000; }};
  FitResult r = FitSearch(StreamKind::Mpeg2, 40000, encoder.Fn(), window);
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(r.size, 30000);
  EXPECT_LE(r.setting, 11500);
  EXPECT_EQ(encoder.tried.back(), r.setting);
}

TEST(FitSearch, OutputFallingWithTheSettingFindsTheLargestFit) {
  // A smooth MPEG-2 encoder: 10 bytes per kbit/s.
  test::RecordingWindow window;
  FakeEncoder encoder{[](int32_t b) -> int64_t { return int64_t{b} * 10; }};
  FitResult r = FitSearch(StreamKind::Mpeg2, 53333, encoder.Fn(), window);
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_LE(r.size, 53333);
  EXPECT_GT(r.size + 10 * 2, 53333) << "within a couple of steps of the room";
}

TEST(FitSearch, AFailedAttemptCountsAsTooLongAndSaysWhy) {
  // The worked example's encoder, failing where its output would fit best:
  // the search moves on as after a too-long output and ends on quantizer 22.
  test::RecordingWindow window;
  std::vector<int32_t> tried;
  const EncodeFn encode = [&](int32_t q) -> EncodedAttempt {
    tried.push_back(q);
    if (q == 21) return {900, {"xvid_encraw was ended by signal 9."}};
    return std::optional<int64_t>(q <= 20 ? 2000 : 900);
  };
  const FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encode, window);
  EXPECT_THAT(tried, ElementsAre(15, 23, 19, 21, 22));
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(r.setting, 22);
  EXPECT_THAT(window.log, ElementsAre("Converting using quantizer 15 - file size= 2000",
                                      "Converting using quantizer 23 - file size= 900",
                                      "Converting using quantizer 19 - file size= 2000",
                                      "Converting using quantizer 21 - file size= 900",
                                      "xvid_encraw was ended by signal 9.",
                                      "Converting using quantizer 22 - file size= 900"));
}

TEST(FitSearch, AttemptsThatAllFailRunOutEvenWhenEveryOutputFits) {
  struct Case {
    StreamKind kind;
    size_t attempts;
  } cases[] = {{StreamKind::Mpeg2, 100}, {StreamKind::Mpeg4, 15}};
  for (const Case& c : cases) {
    test::RecordingWindow window;
    int made = 0;
    const FitResult r = FitSearch(
        c.kind, 100000,
        [&](int32_t) -> EncodedAttempt {
          ++made;
          return {5000, {"The output of mpeg2enc is not a complete MPEG2 stream: it does not begin with a sequence header."}};
        },
        window);
    EXPECT_EQ(r.outcome, FitResult::Outcome::RanOut);
    EXPECT_EQ(static_cast<size_t>(made), c.attempts);
    EXPECT_EQ(window.log.size(), 2 * c.attempts) << "each attempt's line and its failure";
  }
}

TEST(FitSearch, AFailureWithoutOutputEndsTheSearchAfterItsLines) {
  test::RecordingWindow window;
  const FitResult r = FitSearch(
      StreamKind::Mpeg2, 1000,
      [](int32_t) -> EncodedAttempt { return {std::nullopt, {"mpeg2enc failed with exit status 1.", "    disk full"}}; },
      window);
  EXPECT_EQ(r.outcome, FitResult::Outcome::NoOutput);
  EXPECT_EQ(r.attempts_made, 1);
  EXPECT_THAT(window.log, ElementsAre("mpeg2enc failed with exit status 1.", "    disk full"));
}

}  // namespace
}  // namespace mirvane
