#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Listener.h"
#include "firmware/PictureRecord.h"

namespace mirvane {

// The rate settings of the search, by picture kind: the MPEG-2 bitrate in
// kbit/s, or the MPEG-4 fixed quantizer.
struct FitPlan {
  int32_t first;
  int32_t too_long;     // bound: the last setting whose output was too long
  int32_t fits;         // bound: the last setting whose output fitted
  int32_t header_skip;  // leading output bytes that are not the stream
  int32_t attempts;
  int32_t stuck_step;   // how the setting moves once the interval is used up
  // The setting from which on (toward longer output) the encoder gives its
  // longest output: a fit there ends the search, nothing longer exists.
  std::optional<int32_t> finest;
  // A fitting output within this many thousandths of the room ends the
  // search; 0: only an exact fit does.
  int32_t close_permille = 0;
  // Settings per whole unit of the encoder's setting: 1000 when the MPEG-4
  // quantizer is set in thousandths (4.125 is 4125).
  int32_t scale = 1;
  // Aim each next setting from the lengths already seen instead of halving
  // the interval (AimedSetting): whole units first, then, between the finest
  // whole setting that fits and the next finer one, which is too long,
  // settings in between. A too-long output at the fits bound the plan starts
  // with (the coarsest setting) ends the search: nothing coarser exists.
  bool aimed = false;
  // Aimed: settings between two whole ones are tried only while the finest
  // one that fits leaves the room emptier than this many thousandths, and at
  // most `refinements` times.
  int32_t refine_below_permille = 950;
  int32_t refinements = 4;
};

// The plain halving plan: fixed start values by kind, no early end.
FitPlan PlanFor(StreamKind kind);

// The plan the JPEG conversion uses, which fills the room in few attempts:
// - MPEG-2: the rate is read by the encoder as the bytes of one frame time
//   (kbit/s * 1000 / 8 / fps, at most the decoder's 229,376-byte buffer), so
//   the first attempt is the rate whose frame is exactly the room, the
//   too-long bound the rate just past the buffer's, which is the finest;
// - MPEG-4: the quantizer in thousandths (the encoder mixes two whole
//   quantizers over the macroblocks), the finest quantizer 1 first (a fit
//   there ends the search in one encoding), bounds 0 and 31, the next
//   settings aimed from the lengths seen (FitPlan::aimed);
// - both end once an output fits within 1% of the room.
FitPlan ConversionPlan(StreamKind kind, int32_t room, double frame_rate);

// MPEG-2 rate whose frame time carries `bytes` bytes at the frame rate
// (25, or 30000/1001 for every other rate), rounded down: the encoder's
// budget at that rate is then at most `bytes`.
int32_t RateForBytes(int64_t bytes, double frame_rate);

// The setting as the encoder and the log take it: in whole units, with the
// decimals of `scale` (a power of ten) where it has any, trailing zeros
// dropped: 4125 at scale 1000 is "4.125", 4000 is "4".
std::string SettingText(int32_t setting, int32_t scale);

// The length an encoder's output is taken to have at a setting.
struct SeenLength {
  int32_t setting;
  int64_t length;  // 0 or less: unknown (no valid output there)
};

// The aimed search's next setting between the too-long bound and the fits
// bound (exclusive; the fits bound itself when nothing lies between, when it
// was not encoded yet and nothing whole lies between, or when it needs no
// refining), from their lengths, `refined` counting the settings between
// whole ones tried so far (raised when one is chosen), `kept_side` the
// outcomes in a row that were too long (`kept_over`) or fitted:
// - bounds more than one whole unit apart: the output length is taken to
//   fall as a power of the setting (the exponent from the two bounds, else a
//   typical one), and the next is the whole setting where that reaches the
//   room, rounded toward fitting; after three outcomes in a row on one side,
//   the whole setting halfway between instead;
// - one whole unit apart: the length is interpolated linearly between the
//   bounds at the room, a bound kept again weighing half as much each
//   time, held at least a twentieth of the interval from each bound, so that
//   the interval always narrows.
int32_t AimedSetting(const FitPlan& plan, int32_t room, const SeenLength& too_long, const SeenLength& fits,
                     bool fits_seen, int kept_side, bool kept_over, int& refined);

// Nearest integer to sum / 2, a half going to the even neighbour.
int32_t HalfToEven(int64_t sum);

struct FitResult {
  enum class Outcome {
    Finished,  // `setting` gave an output that fits
    NoOutput,  // an attempt left no output file
    RanOut,    // no fitting output: the attempts ran out, or equal sizes showed that none will come
    NoRoom,    // the room is 0 bytes or less: nothing was encoded
    Stopped,   // an attempt failed for a reason that is not the picture's size
  } outcome = Outcome::NoOutput;
  std::string stop_reason;  // Stopped: that reason, in plain words
  int32_t setting = 0;   // the chosen setting (Finished), else that of the last attempt
  int64_t size = 0;      // its output file size
  int attempts_made = 0;  // encodings made
  // The chosen setting was encoded last, so its output is the one on disk;
  // otherwise the caller puts that attempt's output back.
  bool chosen_is_last = true;
};

// What an encoding at one setting left.
struct EncodedAttempt {
  // Implicit, so an encoder that never fails can give just the size.
  EncodedAttempt(std::optional<int64_t> output_size = std::nullopt, std::vector<std::string> failure_lines = {})
      : size(output_size), failure(std::move(failure_lines)) {}

  std::optional<int64_t> size;  // the output file's size; nothing when there is no output file
  // Why the attempt failed (a program failed, or its output is not a
  // complete stream of the picture's kind and size), as log lines; empty
  // when it worked.
  std::vector<std::string> failure;
  // Set when the attempt failed for a reason that has nothing to do with the
  // picture's size (the work folder is full, a program could not start, a
  // signal or the time limit ended it): no other setting would fare better,
  // so the search ends at once with this sentence for the user.
  std::optional<std::string> stop;
};

using EncodeFn = std::function<EncodedAttempt(int32_t setting)>;

// Searches the setting whose output length (size minus the header skip) fits
// the room, halving the interval between too long and fits at each step.
// Logs each attempt ("Converting using bitrate ..." / "Converting using
// quantizer ...") and reports progress as the attempts made out of those
// made and still possible. Ends at
// an exact fit, when the setting stops moving after a fit, or when the
// steps run out (a failure even if the last one fitted). An empty output
// (the encoder could not work at that setting) counts as too long, so an
// empty stream is never handed on. Writes none of
// the closing messages: that is the caller's, after its clean-up.
//
// The encoder is taken to give the same output for the same setting, so
// nothing is encoded in vain:
// - a setting already encoded is not encoded again: its known outcome takes
//   the step (no log line, no attempt), and the steps stay those of encoding
//   it again;
// - an empty output marks the encoder's ceiling: no setting at or beyond it
//   (toward longer output) is encoded, each counts as that empty output;
// - two valid outputs of the same size that both fit mean the output no
//   longer follows the setting there: the search ends with the longest
//   output that fitted (Finished); equal sizes that are too long end nothing,
//   since a setting further toward the fits bound may still shorten them;
// - a room of 0 bytes or less ends it before any encoding (NoRoom);
// - an attempt that says the search must stop (EncodedAttempt::stop) ends it
//   at once after its failure lines (Stopped): it never counts as too long.
FitResult FitSearch(StreamKind kind, int32_t room, const EncodeFn& encode, Listener& listener);
// The same with another plan (ConversionPlan): besides the ends above, a fit
// at or beyond the plan's finest setting, or within its closeness, ends the
// search with that output.
FitResult FitSearch(const FitPlan& plan, StreamKind kind, int32_t room, const EncodeFn& encode, Listener& listener);

}  // namespace mirvane
