#include "convert/FitSearch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

namespace mirvane {

FitPlan PlanFor(StreamKind kind) {
  if (kind == StreamKind::Mpeg2) return {7000, 14000, 0, 0, 100, -1, std::nullopt, 0};
  return {15, 2, 31, 10, 15, +1, std::nullopt, 0};
}

namespace {

// The largest MPEG-2 still a main-level decoder takes (its VBV buffer).
constexpr int64_t kLargestMpeg2Still = 229376;

}  // namespace

int32_t RateForBytes(int64_t bytes, double frame_rate) {
  // kbit/s = bytes * 8 * fps / 1000, with fps = 25 or 30000/1001.
  const bool pal = frame_rate == 25.0;
  const int64_t num = pal ? 25 : 30000, den = pal ? 1 : 1001;
  const int64_t rate = bytes * 8 * num / (1000 * den);
  return static_cast<int32_t>(std::clamp<int64_t>(rate, 0, INT32_MAX));
}

FitPlan ConversionPlan(StreamKind kind, int32_t room, double frame_rate) {
  FitPlan plan = PlanFor(kind);
  plan.close_permille = 10;
  if (kind == StreamKind::Mpeg2) {
    // The rate from which on the budget is the whole buffer; one more is
    // the first rate that gains nothing.
    const int32_t finest = RateForBytes(kLargestMpeg2Still, frame_rate) + 1;
    plan.finest = finest;
    plan.too_long = finest + 1;
    plan.first = std::min(RateForBytes(room, frame_rate), finest);
    plan.attempts = 30;
  } else {
    plan.finest = 1;
    plan.first = 1;
    plan.too_long = 0;
  }
  return plan;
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
  return FitSearch(PlanFor(kind), kind, room, encode, listener);
}

FitResult FitSearch(const FitPlan& plan, StreamKind kind, int32_t room, const EncodeFn& encode, Listener& listener) {
  FitResult result;
  result.outcome = FitResult::Outcome::NoOutput;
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
      if (attempt.stop) {
        for (const std::string& line : attempt.failure) listener.Log(line);
        result.outcome = FitResult::Outcome::Stopped;
        result.stop_reason = *attempt.stop;
        return result;
      }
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
        // No setting gives a longer output, or this one is close enough.
        const bool finest = plan.finest && int64_t{setting - *plan.finest} * -plan.stuck_step >= 0;
        const bool close = (outcome.size - plan.header_skip) * 1000 >= int64_t{room} * (1000 - plan.close_permille);
        if (finest || (plan.close_permille > 0 && close)) {
          listener.Progress(100);
          known[setting] = outcome;
          result.outcome = FitResult::Outcome::Finished;
          result.setting = setting;
          result.size = outcome.size;
          result.chosen_is_last = true;
          return result;
        }
      }
      // Equal fitting sizes: the output has stopped following the setting
      // on the fitting side, and halving further finds no longer output.
      // Equal sizes that are too long prove nothing: an encoder saturated at
      // its finest quantizer gives the same length at every rate above some
      // point, and a lower rate still shortens it.
      bool repeated = false;
      for (const auto& [other, k] : known)
        repeated = repeated || (k.valid && outcome.valid && !k.over && !outcome.over && k.size == outcome.size);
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
