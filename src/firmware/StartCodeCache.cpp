/*
 * Answers repeated searches from one remembered stretch: a start inside it reuses the stored
 * result, and any other start scans the image again and replaces it.
 */
#include "firmware/StartCodeCache.h"

#include "firmware/ByteSearch.h"

namespace mirvane {

int64_t StartCodeCache::Find(int64_t from) {
  const bool known = searched_from_ >= 0 && from >= searched_from_ && (!hit_ || from <= *hit_);
  if (!known) {
    searched_from_ = from;
    const int64_t last = image_.size() - 4;
    hit_ = from <= last ? FindWord(image_.data(), from, last, value_) : std::nullopt;
  }
  if (!hit_) image_.Need(std::max(from, image_.size() - 3), 4);  // reads past the end
  return *hit_;
}

}  // namespace mirvane
