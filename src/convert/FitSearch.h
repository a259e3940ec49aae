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
};

FitPlan PlanFor(StreamKind kind);

// Nearest integer to sum / 2, a half going to the even neighbour.
int32_t HalfToEven(int64_t sum);

struct FitResult {
  enum class Outcome {
    Finished,  // `setting` gave an output that fits
    NoOutput,  // an attempt left no output file
    RanOut,    // no fitting output: the attempts ran out, or equal sizes showed that none will come
    NoRoom,    // the room is 0 bytes or less: nothing was encoded
  } outcome;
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
// - two valid outputs of the same size on the same side of the room mean the
//   output no longer follows the setting there: the search ends with the
//   longest output that fitted (Finished), or without one (RanOut);
// - a room of 0 bytes or less ends it before any encoding (NoRoom).
FitResult FitSearch(StreamKind kind, int32_t room, const EncodeFn& encode, Listener& listener);

}  // namespace mirvane
