#include "convert/FitSearch.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace mirvane {

FitPlan PlanFor(StreamKind kind) {
  if (kind == StreamKind::Mpeg2) return {7000, 14000, 0, 0, 100, -1};
  return {15, 2, 31, 10, 15, +1};
}

int32_t HalfToEven(int64_t sum) {
  int64_t half = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);  // floor(sum / 2)
  if (sum % 2 != 0 && half % 2 != 0) ++half;               // an exact half: take the even neighbour
  return static_cast<int32_t>(half);
}

namespace {

// What one setting gave, kept for the rest of the search.
struct Known {
  int64_t size = 0;
  bool valid = false;  // a non-empty output that passed its checks
  bool over = false;   // too long, empty or failed
  bool under = false;  // shorter than the room
};

// How many settings halving the interval between `a` and `b` still visits,
// its middle included, until the setting stops moving.
int32_t HalvingsLeft(int32_t a, int32_t b) {
  int64_t width = std::abs(int64_t{a} - b);
  int32_t halvings = 1;
  for (; width > 1; width /= 2) ++halvings;
  return halvings;
}

}  // namespace

FitResult FitSearch(StreamKind kind, int32_t room, const EncodeFn& encode, Listener& listener) {
  const FitPlan plan = PlanFor(kind);
  FitResult result{FitResult::Outcome::NoOutput};
  if (room <= 0) {
    result.outcome = FitResult::Outcome::NoRoom;
    return result;
  }
  int32_t setting = plan.first;
  int32_t too_long = plan.too_long;
  int32_t fits = plan.fits;
  int32_t left = plan.attempts;
  std::map<int32_t, Known> known;
  // The first setting whose output was empty; settings at or beyond it
  // (where the output would be longer) give nothing either.
  std::optional<int32_t> ceiling;
  const auto beyond_ceiling = [&](int32_t s) {
    return ceiling && int64_t{s - *ceiling} * -plan.stuck_step >= 0;
  };
  int32_t last_encoded = 0;
  // The longest fitting output so far (the latest of equal ones).
  std::optional<int32_t> best;

  for (;;) {
    Known outcome;
    bool encoded = false;
    if (const auto it = known.find(setting); it != known.end()) {
      outcome = it->second;
    } else if (beyond_ceiling(setting)) {
      outcome = known.at(*ceiling);
    } else {
      const EncodedAttempt attempt = encode(setting);
      const std::optional<int64_t>& size = attempt.size;
      ++result.attempts_made;
      result.setting = last_encoded = setting;
      result.chosen_is_last = true;
      if (!size) {
        for (const std::string& line : attempt.failure) listener.Log(line);
        return result;
      }
      result.size = *size;
      listener.Log(kind == StreamKind::Mpeg2
                       ? "Converting using bitrate " + std::to_string(setting) + "kbps - file size= " + std::to_string(*size)
                       : "Converting using quantizer " + std::to_string(setting) + " - file size= " + std::to_string(*size));
      for (const std::string& line : attempt.failure) listener.Log(line);
      listener.Idle();

      const int64_t length = *size - plan.header_skip;
      // An encoder that cannot reach a rate leaves an empty file, and a failed
      // attempt leaves nothing that may be written; neither is a picture, so
      // both count as too long and the search moves on.
      outcome.size = *size;
      outcome.valid = *size != 0 && attempt.failure.empty();
      outcome.over = length > room || !outcome.valid;
      outcome.under = !outcome.over && length < room;
      if (*size == 0 && !ceiling) ceiling = setting;
      encoded = true;
    }

    if (encoded) {
      if (outcome.valid && !outcome.over) {
        if (!best || outcome.size >= known.at(*best).size) best = setting;
      }
      // Equal sizes on one side of the room: the output has stopped
      // following the setting, and halving further finds nothing new.
      bool repeated = false;
      for (const auto& [other, k] : known)
        repeated = repeated || (k.valid && outcome.valid && k.size == outcome.size && k.over == outcome.over);
      known[setting] = outcome;
      if (repeated) {
        listener.Progress(100);
        if (!best) {
          result.outcome = FitResult::Outcome::RanOut;
          return result;
        }
        result.outcome = FitResult::Outcome::Finished;
        result.setting = *best;
        result.size = known.at(*best).size;
        result.chosen_is_last = *best == last_encoded;
        return result;
      }
    }

    const int32_t previous = setting;
    const bool over = outcome.over;
    const bool under = outcome.under;
    if (over) {
      too_long = setting;
      setting = HalfToEven(int64_t{too_long} + fits);
    }
    if (under) {
      fits = setting;
      setting = HalfToEven(int64_t{too_long} + fits);
    }
    if (over && setting == previous) {
      setting += plan.stuck_step;
      too_long = fits = setting;
    }
    --left;
    const bool ends = (!over && !under) || setting == previous || left == 0;
    if (encoded || ends) {
      // The attempts made out of those made and still possible: the steps
      // left, and no more than the halvings the interval still allows.
      const int32_t possible = ends ? 0 : std::clamp(HalvingsLeft(too_long, fits), 1, left);
      listener.Progress(result.attempts_made * 100 / (result.attempts_made + possible));
    }
    if (ends) {
      // The search ends on `previous`: its output is the one handed on.
      result.setting = previous;
      result.size = outcome.size;
      result.chosen_is_last = previous == last_encoded;
      break;
    }
  }
  result.outcome = left != 0 ? FitResult::Outcome::Finished : FitResult::Outcome::RanOut;
  return result;
}

}  // namespace mirvane
