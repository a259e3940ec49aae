#include "firmware/EndCodeSearch.h"

namespace mirvane {

EndCodeSearch::Step EndCodeSearch::Group(int64_t& pos) const {
  if (image_.U8(pos++) != 0x00) return Step::Next;
  if (image_.U8(pos++) != 0x00) return Step::Next;
  if (image_.U8(pos++) != 0x01) {
    pos -= 2;  // resume at the second 00
    return Step::Next;
  }
  const uint8_t code = image_.U8(pos++);
  return code == 0xB7 || code == 0xB9 ? Step::Found : Step::Next;
}

bool EndCodeSearch::KnownEndless(int64_t pos) const {
  if (endless_.empty()) return false;
  return (endless_[static_cast<size_t>(pos) / 64] >> (pos % 64)) & 1u;
}

void EndCodeSearch::MarkEndless(int64_t from) {
  if (endless_.empty()) endless_.assign(static_cast<size_t>(image_.size()) / 64 + 1, 0);
  // Walk the same path again, marking every group start, until the end of
  // the file or a position marked by an earlier search.
  for (int64_t pos = from; pos < image_.size() && !KnownEndless(pos);) {
    endless_[static_cast<size_t>(pos) / 64] |= uint64_t{1} << (pos % 64);
    Group(pos);
  }
}

std::optional<int64_t> EndCodeSearch::Find(int64_t from) {
  int64_t pos = from;
  while (pos < image_.size()) {
    if (KnownEndless(pos)) break;
    if (Group(pos) == Step::Found) {
      if (pos < image_.size()) return pos;
      break;  // the code fills the file's last four bytes: still "endless"
    }
  }
  MarkEndless(from);
  return std::nullopt;
}

}  // namespace mirvane
