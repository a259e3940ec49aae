#include "convert/FitSearch.h"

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

FitResult FitSearch(StreamKind kind, int32_t room, const EncodeFn& encode, Listener& listener) {
  const FitPlan plan = PlanFor(kind);
  int32_t setting = plan.first;
  int32_t too_long = plan.too_long;
  int32_t fits = plan.fits;
  int32_t left = plan.attempts;
  FitResult result{FitResult::Outcome::NoOutput};
  for (;;) {
    const EncodedAttempt attempt = encode(setting);
    const std::optional<int64_t>& size = attempt.size;
    ++result.attempts_made;
    result.setting = setting;
    if (!size) {
      for (const std::string& line : attempt.failure) listener.Log(line);
      return result;
    }
    result.size = *size;
    listener.Log(kind == StreamKind::Mpeg2
                         ? "Converting using bitrate " + std::to_string(setting) + "kbps - file size= " + std::to_string(*size)
                         : "Converting using quantizer " + std::to_string(setting) + " - file size= " + std::to_string(*size));
    for (const std::string& line : attempt.failure) listener.Log(line);
    listener.Progress(result.attempts_made * 100 / plan.attempts);
    listener.Idle();

    const int32_t previous = setting;
    const int64_t length = *size - plan.header_skip;
    // An encoder that cannot reach a rate leaves an empty file, and a failed
    // attempt leaves nothing that may be written; neither is a picture, so
    // both count as too long and the search moves on.
    const bool over = length > room || *size == 0 || !attempt.failure.empty();
    const bool under = !over && length < room;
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
    if ((!over && !under) || setting == previous || left == 0) break;
  }
  result.outcome = left != 0 ? FitResult::Outcome::Finished : FitResult::Outcome::RanOut;
  return result;
}

}  // namespace mirvane
