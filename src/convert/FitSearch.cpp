#include "convert/FitSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>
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
    plan.scale = 1000;
    plan.aimed = true;
    // Refined until an output fits within the closeness that ends the
    // search: a fit at 98.8% of a 64 KB room stopped 0.05 dB short.
    plan.refine_below_permille = 1000 - plan.close_permille;
    plan.finest = plan.first = plan.scale;  // quantizer 1
    plan.too_long = 0;
    plan.fits = 31 * plan.scale;
  }
  return plan;
}

std::string SettingText(int32_t setting, int32_t scale) {
  if (scale <= 1) return std::to_string(setting);
  const int64_t whole = setting / scale, part = std::abs(int64_t{setting} % scale);
  std::string text = (setting < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
  if (part == 0) return text;
  std::string digits = std::to_string(part + scale).substr(1);  // with its leading zeros
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

namespace {

// How output length falls with the MPEG-4 quantizer on photos: about as
// q^-0.8 (0.80-0.83 measured from quantizer 1 to 5 at 720x576).
constexpr double kTypicalExponent = 0.8;

}  // namespace

int32_t AimedSetting(const FitPlan& plan, int32_t room, const SeenLength& too_long, const SeenLength& fits,
                     bool fits_seen, int kept_side, bool kept_over, int& refined) {
  // Three outcomes in a row on one side: the aim is off (a length that
  // follows no power law there), so whole settings are halved instead,
  // which bounds the attempts as halving does.
  const bool halve = kept_side >= 3;
  const int32_t unit = std::max(plan.scale, 1);
  const double target = room;
  const bool long_known = too_long.length > 0, fit_known = fits_seen && fits.length > 0;
  if (int64_t{fits.setting} - too_long.setting <= unit) {
    // Within one whole unit: refine only a fit that leaves much of the room.
    if (!fits_seen) return fits.setting;
    if (fits.length * 1000 >= int64_t{room} * plan.refine_below_permille || refined >= plan.refinements)
      return fits.setting;
    const int32_t width = fits.setting - too_long.setting;
    if (width < 2) return fits.setting;
    double share = 0.5;
    if (long_known && fit_known && too_long.length > target && fits.length <= target) {
      // Where the length reaches the room on the line between the bounds
      // (the encoder spreads the share over its macroblocks by their bits,
      // so that the length falls about evenly with it). Where the length
      // bends all the same, the plain line would close in from one side
      // only: the bound that outcomes on the other side keep leaving in
      // place weighs half as much each time (the Illinois rule).
      double over_by = too_long.length - target, under_by = target - fits.length;
      if (kept_side > 1) (kept_over ? under_by : over_by) *= std::pow(0.5, kept_side - 1);
      if (over_by + under_by > 0) share = over_by / (over_by + under_by);
    }
    share = std::clamp(share, 0.05, 0.95);
    const int32_t next = std::clamp(too_long.setting + static_cast<int32_t>(std::lround(share * width)),
                                    too_long.setting + 1, fits.setting - 1);
    ++refined;
    return next;
  }
  // Whole units: where a power law through what is known reaches the room.
  const double low = static_cast<double>(too_long.setting) / unit, high = static_cast<double>(fits.setting) / unit;
  double aim = (low + high) / 2;
  const SeenLength* from = long_known ? &too_long : fit_known ? &fits : nullptr;
  if (!halve && from != nullptr && from->setting > 0) {
    double exponent = kTypicalExponent;
    if (long_known && fit_known && too_long.setting > 0 && too_long.length > fits.length) {
      const double measured = std::log(static_cast<double>(too_long.length) / fits.length) / std::log(high / low);
      // An output that hardly follows the setting there says little about
      // where the room is reached: halve then.
      exponent = measured > 0.05 ? measured : 0.0;
    }
    if (exponent > 0) aim = static_cast<double>(from->setting) / unit * std::pow(from->length / target, 1 / exponent);
  }
  // Rounded toward fitting, strictly inside the interval (the fits bound
  // itself when it was not encoded yet).
  const double limit = 1e6;
  const int64_t whole = static_cast<int64_t>(std::ceil(std::clamp(aim, -limit, limit) - 1e-9));
  const int64_t lowest = int64_t{too_long.setting} / unit + 1;
  const int64_t highest = (int64_t{fits.setting} - (fits_seen ? 1 : 0)) / unit;
  if (lowest > highest) return fits.setting;
  return static_cast<int32_t>(std::clamp(whole, lowest, highest) * unit);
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
  // Ends the search on the longest fitting output so far.
  const auto hand_on_best = [&] {
    result.outcome = FitResult::Outcome::Finished;
    result.setting = *best;
    result.size = known.at(*best).size;
    result.chosen_is_last = *best == last_encoded;
    return result;
  };
  int refined = 0;  // aimed: settings between whole ones tried
  // Aimed: how many outcomes in a row were on the same side of the room, and
  // which side (too long or not).
  std::optional<bool> last_over;
  int same_side = 0;
  const auto seen = [&](int32_t s) {
    const auto it = known.find(s);
    return SeenLength{s, it != known.end() && it->second.valid ? it->second.size - plan.header_skip : 0};
  };
  const auto next_setting = [&] {
    if (!plan.aimed) return HalfToEven(int64_t{too_long} + fits);
    return AimedSetting(plan, room, seen(too_long), seen(fits), known.count(fits) != 0, same_side,
                        last_over.value_or(false), refined);
  };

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
                       : "Converting using quantizer " + SettingText(setting, plan.scale) +
                             " - file size= " + std::to_string(*size));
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
        return hand_on_best();
      }
    }

    const int32_t previous = setting;
    const bool over = outcome.over;
    const bool under = outcome.under;
    if (over && plan.aimed && setting >= plan.fits) {
      // The coarsest setting is too long: no output will fit.
      listener.Progress(100);
      result.outcome = FitResult::Outcome::RanOut;
      return result;
    }
    if (over || under) {
      same_side = last_over && *last_over == over ? same_side + 1 : 1;
      last_over = over;
    }
    if (over) {
      too_long = setting;
      setting = next_setting();
    }
    if (under) {
      fits = setting;
      setting = next_setting();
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
    if (ends && plan.aimed && left == 0 && best) {
      // Aimed: the attempts ran out, and the longest output that fitted is
      // handed on rather than thrown away.
      return hand_on_best();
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
