#include "convert/FitSearch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingFrontEnd.h"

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

// The worked example's encoder: too long at quantizers up to 20, fits from 21
// on, every quantizer with a size of its own.
int64_t WorkedExampleSize(int32_t q) { return q <= 20 ? 2000 + (20 - q) : 900 + (31 - q); }

TEST(FitSearch, WorkedExampleMpeg4) {
  test::RecordingFrontEnd ui;
  FakeEncoder encoder{WorkedExampleSize};
  FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encoder.Fn(), ui);
  // The sixth step lands on 21 again: its known output ends the search
  // without a second encoding.
  EXPECT_THAT(encoder.tried, ElementsAre(15, 23, 19, 21, 20));
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(r.setting, 21);
  EXPECT_EQ(r.size, 910);
  EXPECT_FALSE(r.chosen_is_last) << "quantizer 20 was encoded after it";
  EXPECT_EQ(r.attempts_made, 5);
  EXPECT_EQ(ui.log.front(), "Converting using quantizer 15 - file size= 2005");
  EXPECT_EQ(ui.log.back(), "Converting using quantizer 20 - file size= 2000");
  EXPECT_EQ(ui.log.size(), 5u);
  // The bar follows the attempts made out of those still possible, and is
  // full when the search ends, well before its fifteen steps.
  EXPECT_THAT(ui.progress, ElementsAre(1 * 100 / 6, 2 * 100 / 6, 3 * 100 / 6, 4 * 100 / 6, 5 * 100 / 6, 100));
}

// However the search ends, the bar only moves forward and ends full; a
// bisection between 7000 and 14000 never leaves it creeping by 1 % steps.
TEST(FitSearch, ProgressRisesToFullWhateverTheEnd) {
  const struct {
    const char* name;
    StreamKind kind;
    int32_t room;
    std::function<int64_t(int32_t)> size_of;
  } cases[] = {
      {"mpeg2 climbs to the top", StreamKind::Mpeg2, 20000, [](int32_t b) -> int64_t { return b; }},
      {"mpeg2 exact fit", StreamKind::Mpeg2, 9000, [](int32_t b) -> int64_t { return b; }},
      {"mpeg4 runs out", StreamKind::Mpeg4, 1000, [](int32_t q) -> int64_t { return 5000 - q; }},
      {"mpeg4 equal sizes", StreamKind::Mpeg4, 1000, [](int32_t q) -> int64_t { return q < 20 ? 3000 : 800; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingFrontEnd ui;
    FakeEncoder encoder{c.size_of};
    FitSearch(c.kind, c.room, encoder.Fn(), ui);
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_TRUE(std::is_sorted(ui.progress.begin(), ui.progress.end()));
    EXPECT_EQ(ui.progress.back(), 100);
    EXPECT_GE(ui.progress.front(), 5) << "the first of at most a few dozen attempts";
  }
}

TEST(FitSearch, Mpeg4RoomThatEveryOutputFits) {
  test::RecordingFrontEnd ui;
  FakeEncoder encoder{[](int32_t q) -> int64_t { return 500 - q; }};
  FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encoder.Fn(), ui);
  EXPECT_THAT(encoder.tried, ElementsAre(15, 8, 5, 4, 3, 2));
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
}

TEST(FitSearch, Mpeg4RoomThatNoOutputFitsRunsOut) {
  test::RecordingFrontEnd ui;
  FakeEncoder encoder{[](int32_t q) -> int64_t { return 5000 - q; }};
  FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encoder.Fn(), ui);
  EXPECT_THAT(encoder.tried, ElementsAreArray({15, 23, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}));
  EXPECT_EQ(r.outcome, FitResult::Outcome::RanOut);
}

TEST(FitSearch, Mpeg2RoomThatEveryOutputFitsClimbsTo14000) {
  test::RecordingFrontEnd ui;
  FakeEncoder encoder{[](int32_t b) -> int64_t { return b; }};
  FitResult r = FitSearch(StreamKind::Mpeg2, 20000, encoder.Fn(), ui);
  ASSERT_EQ(encoder.tried.size(), 15u);
  EXPECT_EQ(encoder.tried[0], 7000);
  EXPECT_EQ(encoder.tried[1], 10500);
  EXPECT_EQ(encoder.tried[14], 14000);
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(ui.log[0], "Converting using bitrate 7000kbps - file size= 7000");
}

TEST(FitSearch, ExactFitEndsAtOnceAndHeaderSkipCounts) {
  test::RecordingFrontEnd ui;
  // MPEG-4 sizes include the 10 header bytes: 1010 is exactly a room of 1000.
  FakeEncoder encoder{[](int32_t q) -> int64_t { return q == 23 ? 1010 : 5000; }};
  FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encoder.Fn(), ui);
  EXPECT_THAT(encoder.tried, ElementsAre(15, 23));
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(ui.log.back(), "Converting using quantizer 23 - file size= 1010");
}

TEST(FitSearch, RoomOfZeroOrLessEndsBeforeAnyEncoding) {
  for (StreamKind kind : {StreamKind::Mpeg2, StreamKind::Mpeg4}) {
    for (int32_t room : {0, -5, std::numeric_limits<int32_t>::min()}) {
      SCOPED_TRACE(std::to_string(room));
      test::RecordingFrontEnd ui;
      FakeEncoder encoder{[](int32_t) -> int64_t { return 0; }};
      const FitResult r = FitSearch(kind, room, encoder.Fn(), ui);
      EXPECT_EQ(r.outcome, FitResult::Outcome::NoRoom);
      EXPECT_TRUE(encoder.tried.empty());
      EXPECT_EQ(r.attempts_made, 0);
      EXPECT_TRUE(ui.log.empty());
      EXPECT_TRUE(ui.progress.empty());
    }
  }
}

TEST(FitSearch, NoOutputEndsWithoutALogLine) {
  test::RecordingFrontEnd ui;
  FitResult r = FitSearch(StreamKind::Mpeg2, 1000, [](int32_t) { return std::optional<int64_t>(); }, ui);
  EXPECT_EQ(r.outcome, FitResult::Outcome::NoOutput);
  EXPECT_TRUE(ui.log.empty());
}

TEST(FitSearch, EmptyOutputCountsAsTooLong) {
  // An MPEG-2 encoder that gives up above 11500 kbit/s leaves empty files.
  test::RecordingFrontEnd ui;
  FakeEncoder encoder{[](int32_t b) -> int64_t { return b > 11500 ? 0 : 30000; }};
  FitResult r = FitSearch(StreamKind::Mpeg2, 40000, encoder.Fn(), ui);
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(r.size, 30000);
  EXPECT_LE(r.setting, 11500);
  EXPECT_EQ(encoder.tried.back(), r.setting);
}

TEST(FitSearch, OutputFallingWithTheSettingFindsTheLargestFit) {
  // A smooth MPEG-2 encoder: 10 bytes per kbit/s.
  test::RecordingFrontEnd ui;
  FakeEncoder encoder{[](int32_t b) -> int64_t { return int64_t{b} * 10; }};
  FitResult r = FitSearch(StreamKind::Mpeg2, 53333, encoder.Fn(), ui);
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_LE(r.size, 53333);
  EXPECT_GT(r.size + 10 * 2, 53333) << "within a couple of steps of the room";
}

TEST(FitSearch, AFailedAttemptCountsAsTooLongAndSaysWhy) {
  // The worked example's encoder, failing where its output would fit best:
  // the search moves on as after a too-long output and ends on quantizer 22.
  test::RecordingFrontEnd ui;
  std::vector<int32_t> tried;
  const EncodeFn encode = [&](int32_t q) -> EncodedAttempt {
    tried.push_back(q);
    if (q == 21) return {WorkedExampleSize(q), {"xvid_encraw was ended by signal 9."}};
    return std::optional<int64_t>(WorkedExampleSize(q));
  };
  const FitResult r = FitSearch(StreamKind::Mpeg4, 1000, encode, ui);
  EXPECT_THAT(tried, ElementsAre(15, 23, 19, 21, 22));
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_EQ(r.setting, 22);
  EXPECT_THAT(ui.log, ElementsAre("Converting using quantizer 15 - file size= 2005",
                                      "Converting using quantizer 23 - file size= 908",
                                      "Converting using quantizer 19 - file size= 2001",
                                      "Converting using quantizer 21 - file size= 910",
                                      "xvid_encraw was ended by signal 9.",
                                      "Converting using quantizer 22 - file size= 909"));
}

TEST(FitSearch, AttemptsThatAllFailRunOutEvenWhenEveryOutputFits) {
  struct Case {
    StreamKind kind;
    size_t attempts;
  } cases[] = {{StreamKind::Mpeg2, 100}, {StreamKind::Mpeg4, 15}};
  for (const Case& c : cases) {
    test::RecordingFrontEnd ui;
    int made = 0;
    const FitResult r = FitSearch(
        c.kind, 100000,
        [&](int32_t) -> EncodedAttempt {
          ++made;
          return {5000, {"The output of mpeg2enc is not a complete MPEG2 stream: it does not begin with a sequence header."}};
        },
        ui);
    EXPECT_EQ(r.outcome, FitResult::Outcome::RanOut);
    EXPECT_EQ(static_cast<size_t>(made), c.attempts);
    EXPECT_EQ(ui.log.size(), 2 * c.attempts) << "each attempt's line and its failure";
  }
}

TEST(FitSearch, AFailureWithoutOutputEndsTheSearchAfterItsLines) {
  test::RecordingFrontEnd ui;
  const FitResult r = FitSearch(
      StreamKind::Mpeg2, 1000,
      [](int32_t) -> EncodedAttempt { return {std::nullopt, {"mpeg2enc failed with exit status 1.", "    disk full"}}; },
      ui);
  EXPECT_EQ(r.outcome, FitResult::Outcome::NoOutput);
  EXPECT_EQ(r.attempts_made, 1);
  EXPECT_THAT(ui.log, ElementsAre("mpeg2enc failed with exit status 1.", "    disk full"));
}

// An attempt that left a valid output of n bytes.
EncodedAttempt Output(int64_t n) { return std::optional<int64_t>(n); }

// The search as it was before it remembered anything: every step encodes,
// the same setting again when a step comes back to it.
struct StepByStep {
  std::vector<int32_t> encoded;
  bool finished = false;
};

StepByStep SearchEncodingEveryStep(StreamKind kind, int32_t room, const EncodeFn& encode) {
  const FitPlan plan = PlanFor(kind);
  int32_t setting = plan.first, too_long = plan.too_long, fits = plan.fits, left = plan.attempts;
  StepByStep out;
  for (;;) {
    const EncodedAttempt a = encode(setting);
    out.encoded.push_back(setting);
    const int64_t length = *a.size - plan.header_skip;
    const bool over = length > room || *a.size == 0 || !a.failure.empty();
    const bool under = !over && length < room;
    const int32_t previous = setting;
    if (over) too_long = setting, setting = HalfToEven(int64_t{too_long} + fits);
    if (under) fits = setting, setting = HalfToEven(int64_t{too_long} + fits);
    if (over && setting == previous) setting += plan.stuck_step, too_long = fits = setting;
    --left;
    if ((!over && !under) || setting == previous || left == 0) break;
  }
  out.finished = left != 0;
  return out;
}

TEST(FitSearch, WithoutEqualSizesItTakesTheSameStepsEncodingEachSettingOnce) {
  // Every valid output has a size of its own, so only the remembering of
  // settings changes anything: the same settings in the same order, each
  // encoded once, and the same one chosen.
  struct Case {
    const char* name;
    StreamKind kind;
    int32_t room;
    std::function<EncodedAttempt(int32_t)> encoder;
  } cases[] = {
      {"MPEG-2, 10 bytes per kbit/s", StreamKind::Mpeg2, 53333, [](int32_t b) { return Output(int64_t{b} * 10); }},
      {"MPEG-2, empty above 11776 kbit/s", StreamKind::Mpeg2, 60000,
       [](int32_t b) { return Output(b > 11776 ? 0 : 20000 + int64_t{b} * 3); }},
      {"MPEG-2, too long everywhere: down past 0", StreamKind::Mpeg2, 1000,
       [](int32_t b) { return Output(100000 + int64_t{b}); }},
      {"MPEG-2, a failure where it would fit best", StreamKind::Mpeg2, 53333,
       [](int32_t b) -> EncodedAttempt {
         if (b == 5250) return {int64_t{b} * 10, {"mpeg2enc failed with exit status 1."}};
         return Output(int64_t{b} * 10);
       }},
      {"MPEG-4, the worked example", StreamKind::Mpeg4, 1000, [](int32_t q) { return Output(WorkedExampleSize(q)); }},
      {"MPEG-4, stuck beyond 31 until it fits", StreamKind::Mpeg4, 1000,
       [](int32_t q) { return Output(q < 34 ? 5000 - int64_t{q} : 1000 - int64_t{q}); }},
      {"MPEG-4, exact fit", StreamKind::Mpeg4, 1000,
       [](int32_t q) { return Output(q == 27 ? 1010 : 5000 - int64_t{q}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StepByStep before = SearchEncodingEveryStep(c.kind, c.room, c.encoder);
    std::vector<int32_t> once;
    for (int32_t setting : before.encoded)
      if (std::find(once.begin(), once.end(), setting) == once.end()) once.push_back(setting);

    test::RecordingFrontEnd ui;
    std::vector<int32_t> tried;
    const FitResult r = FitSearch(
        c.kind, c.room, [&](int32_t setting) { return tried.push_back(setting), c.encoder(setting); }, ui);
    EXPECT_EQ(tried, once);
    EXPECT_EQ(r.attempts_made, static_cast<int>(once.size()));
    EXPECT_EQ(r.outcome, before.finished ? FitResult::Outcome::Finished : FitResult::Outcome::RanOut);
    if (before.finished) {
      EXPECT_EQ(r.setting, before.encoded.back());
      EXPECT_EQ(r.chosen_is_last, r.setting == tried.back());
      EXPECT_EQ(r.size, *c.encoder(r.setting).size);
    }
  }
}

TEST(FitSearch, EqualFittingSizesEndTheSearchAtTheBestOutput) {
  struct Case {
    const char* name;
    StreamKind kind;
    int32_t room;
    std::map<int32_t, int64_t> sizes;  // by setting; a setting not listed must not be encoded
    std::vector<int32_t> tried;
    FitResult::Outcome outcome;
    int32_t chosen;
    bool chosen_is_last;
  } cases[] = {
      // The 720x576 JPEG: 13,433 bytes at every rate up to the ceiling.
      {"MPEG-2 output that no longer grows", StreamKind::Mpeg2, 30000, {{7000, 13433}, {10500, 13433}},
       {7000, 10500}, FitResult::Outcome::Finished, 10500, true},
      {"the best output came before the last attempt", StreamKind::Mpeg2, 20000,
       {{7000, 15000}, {10500, 30000}, {8750, 17000}, {9625, 30000}, {9188, 15000}}, {7000, 10500, 8750, 9625, 9188},
       FitResult::Outcome::Finished, 8750, false},
      // Equal sizes that are too long end nothing: every step is still made.
      {"MPEG-4 output too long at every quantizer", StreamKind::Mpeg4, 1000,
       [] {
         std::map<int32_t, int64_t> sizes;
         for (int32_t q : {15, 23, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}) sizes[q] = 5000;
         return sizes;
       }(),
       {15, 23, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}, FitResult::Outcome::RanOut, 40, true},
      {"MPEG-4 sizes that repeat beyond the room and then within it", StreamKind::Mpeg4, 1000,
       {{15, 2000}, {23, 900}, {19, 2000}, {21, 900}}, {15, 23, 19, 21}, FitResult::Outcome::Finished, 21, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingFrontEnd ui;
    std::vector<int32_t> tried;
    const FitResult r = FitSearch(
        c.kind, c.room,
        [&](int32_t setting) -> EncodedAttempt {
          tried.push_back(setting);
          const auto it = c.sizes.find(setting);
          if (it == c.sizes.end()) {
            ADD_FAILURE() << "encoded " << setting;
            return Output(1);
          }
          return Output(it->second);
        },
        ui);
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(ui.log.size(), c.tried.size()) << "one line per attempt";
    EXPECT_EQ(r.outcome, c.outcome);
    if (c.outcome == FitResult::Outcome::Finished) {
      EXPECT_EQ(r.setting, c.chosen);
      EXPECT_EQ(r.size, c.sizes.at(c.chosen));
      EXPECT_EQ(r.chosen_is_last, c.chosen_is_last);
    }
  }
}

TEST(FitSearch, EqualTooLongSizesDoNotEndTheSearch) {
  // A plain grey picture into a PAL MPEG-2 picture with a room of 16,014
  // bytes: the encoder is saturated at its finest quantizer down to about
  // 2400 kbit/s (16,421 bytes at 7000 and at 3500), and 1750 kbit/s gives
  // 12,802 bytes. The search must go on below 3500 and end on a fitting rate.
  const auto grey = [](int32_t b) -> int64_t { return b >= 2400 ? 16421 : 12802 + (int64_t{b} - 1750) * 5; };
  test::RecordingFrontEnd ui;
  FakeEncoder encoder{grey};
  const FitResult r = FitSearch(StreamKind::Mpeg2, 16014, encoder.Fn(), ui);
  ASSERT_GE(encoder.tried.size(), 3u);
  EXPECT_THAT(std::vector<int32_t>(encoder.tried.begin(), encoder.tried.begin() + 3), ElementsAre(7000, 3500, 1750));
  EXPECT_EQ(r.outcome, FitResult::Outcome::Finished);
  EXPECT_LE(r.size, 16014);
  EXPECT_GE(r.size, 16014 - 5 * 2) << "the largest fitting rate, within the rounding of the halving";
  EXPECT_EQ(r.size, grey(r.setting));
}

TEST(FitSearch, AnEmptyOutputIsLearnedOnce) {
  // An encoder that leaves an empty file above its ceiling and grows below
  // it: after the first empty output nothing at or above that rate is
  // encoded, and no setting twice.
  for (int32_t ceiling : {7500, 11776, 13999}) {
    SCOPED_TRACE(ceiling);
    test::RecordingFrontEnd ui;
    std::vector<int32_t> tried;
    const FitResult r = FitSearch(
        StreamKind::Mpeg2, 1000000,
        [&](int32_t b) { return tried.push_back(b), Output(b > ceiling ? 0 : b); },
        ui);
    ASSERT_EQ(r.outcome, FitResult::Outcome::Finished);
    EXPECT_EQ(r.setting, ceiling) << "the highest rate that gives a stream";
    EXPECT_EQ(std::set<int32_t>(tried.begin(), tried.end()).size(), tried.size());
    std::optional<int32_t> first_empty;
    for (int32_t b : tried) {
      if (first_empty) {
        EXPECT_LT(b, *first_empty);
      }
      if (b > ceiling && !first_empty) first_empty = b;
    }
  }
}

// The MPEG-4 plan of the JPEG conversion: the quantizer in thousandths, each
// next setting aimed from the lengths seen.
TEST(FitSearch, SettingTextHasTheDecimalsOfTheScale) {
  EXPECT_EQ(SettingText(4125, 1000), "4.125");
  EXPECT_EQ(SettingText(4100, 1000), "4.1");
  EXPECT_EQ(SettingText(4005, 1000), "4.005");
  EXPECT_EQ(SettingText(31000, 1000), "31");
  EXPECT_EQ(SettingText(7000, 1), "7000");
  EXPECT_EQ(SettingText(-3, 1), "-3");
}

// Made-up length curves of an MPEG-4 encoder over the quantizer (in
// thousandths), the lengths without the 10 header bytes.
int64_t PowerCurve(int32_t setting, double at_one, double exponent) {
  return static_cast<int64_t>(at_one * std::pow(setting / 1000.0, -exponent));
}

struct AimedCase {
  const char* name;
  int32_t room;
  std::function<int64_t(int32_t)> length;
  // Whole: the length changes at whole quantizers only; Fillable: it falls
  // steadily between them too.
  enum Shape { Whole, Fillable, Other } shape;
};

std::vector<AimedCase> AimedCases() {
  std::vector<AimedCase> cases;
  for (int32_t room : {9000, 20000, 32768, 65536, 99000}) {
    cases.push_back({"power 0.8", room, [](int32_t s) { return PowerCurve(s, 100000, 0.8); }, AimedCase::Fillable});
    cases.push_back({"power 1.4", room, [](int32_t s) { return PowerCurve(s, 300000, 1.4); }, AimedCase::Fillable});
    // The real encoder's length between two whole quantizers bends: the
    // macroblocks raised first save the most.
    cases.push_back({"bent between whole quantizers", room,
                     [](int32_t s) {
                       const int32_t q = s / 1000;
                       const double part = (s % 1000) / 1000.0, bent = 1 - (1 - part) * (1 - part) * (1 - part);
                       const double low = PowerCurve(q * 1000, 100000, 0.8), high = PowerCurve(q * 1000 + 1000, 100000, 0.8);
                       return static_cast<int64_t>(low + (high - low) * bent);
                     },
                     AimedCase::Fillable});
    cases.push_back({"whole quantizers only", room,
                     [](int32_t s) { return PowerCurve(std::max(s / 1000, 1) * 1000, 100000, 0.8); }, AimedCase::Whole});
    cases.push_back({"saturated below quantizer 6", room,
                     [](int32_t s) { return PowerCurve(std::max(s, 6000), 150000, 0.9); }, AimedCase::Fillable});
    cases.push_back({"noisy by a few bytes", room,
                     [](int32_t s) { return PowerCurve(s, 100000, 0.9) + (s * 7919 % 7) - 3; }, AimedCase::Other});
    cases.push_back({"flat", room, [](int32_t) { return int64_t{21000}; }, AimedCase::Other});
    cases.push_back({"a step between 21 and 22", room,
                     [room](int32_t s) { return s < 22000 ? int64_t{room} * 2 - s / 1000 : int64_t{room} * 9 / 10 - s / 1000; },
                     AimedCase::Other});
  }
  return cases;
}

TEST(FitSearch, TheAimedSearchEndsOnTheBestFitWithoutLoopingOrOverflowing) {
  const FitPlan plan = ConversionPlan(StreamKind::Mpeg4, 0, 25.0);
  for (const AimedCase& c : AimedCases()) {
    SCOPED_TRACE(std::string(c.name) + ", room " + std::to_string(c.room));
    test::RecordingFrontEnd ui;
    std::vector<int32_t> tried;
    const FitResult r = FitSearch(
        plan, StreamKind::Mpeg4, c.room,
        [&](int32_t s) -> EncodedAttempt { tried.push_back(s);
          return EncodedAttempt(c.length(s) + 10);
        }, ui);

    ASSERT_LE(tried.size(), 15u);
    EXPECT_EQ(std::set<int32_t>(tried.begin(), tried.end()).size(), tried.size()) << "a setting encoded twice";
    for (int32_t s : tried) {
      EXPECT_GE(s, 1000);
      EXPECT_LE(s, 31000);
    }
    EXPECT_EQ(ui.log.size(), tried.size());
    EXPECT_EQ(ui.log.front(), "Converting using quantizer 1 - file size= " + std::to_string(c.length(1000) + 10));

    // The finest whole quantizer whose output fits, if any.
    std::optional<int32_t> whole;
    for (int32_t q = 31; q >= 1 && c.length(q * 1000) <= c.room; --q) whole = q * 1000;
    if (!whole) {
      EXPECT_EQ(r.outcome, FitResult::Outcome::RanOut);
      EXPECT_EQ(tried.back(), 31000) << "ends once the coarsest quantizer is too long";
      continue;
    }
    ASSERT_EQ(r.outcome, FitResult::Outcome::Finished);
    const int64_t length = r.size - 10;
    EXPECT_EQ(length, c.length(r.setting));
    EXPECT_LE(length, c.room) << "ends on a fitting output only";
    EXPECT_NE(std::find(tried.begin(), tried.end(), r.setting), tried.end());
    EXPECT_EQ(r.chosen_is_last, r.setting == tried.back());
    if (c.shape == AimedCase::Whole) {
      EXPECT_EQ(r.setting, *whole) << "the finest whole quantizer that fits";
    } else {
      // Never worse than that whole quantizer, and where that leaves more
      // than 1% of the room and the length falls steadily, the search fills
      // it to within 1%.
      EXPECT_GE(length, c.length(*whole));
      if (c.shape == AimedCase::Fillable && *whole > 1000) {
        EXPECT_GE(length * 100, std::min(c.length(*whole) * 100, int64_t{c.room} * 99)) << "whole quantizer " << *whole;
      }
    }
  }
}

TEST(FitSearch, TheAimedSearchTakesFewAttemptsOnAPowerCurve) {
  // Lengths as photos give them: about q^-0.8, bent between whole ones.
  const FitPlan plan = ConversionPlan(StreamKind::Mpeg4, 0, 25.0);
  for (int32_t room : {20000, 32768, 65536}) {
    test::RecordingFrontEnd ui;
    const FitResult r = FitSearch(
        plan, StreamKind::Mpeg4, room, [](int32_t s) { return EncodedAttempt(PowerCurve(s, 100000, 0.8) + 10); },
        ui);
    ASSERT_EQ(r.outcome, FitResult::Outcome::Finished);
    EXPECT_LE(r.attempts_made, 6) << "room " << room;
    EXPECT_GE((r.size - 10) * 100, int64_t{room} * 95) << "room " << room;
  }
}

}  // namespace
}  // namespace mirvane
