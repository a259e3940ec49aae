#include "replace/FileCommit.h"

namespace mirvane {

FileCommit::~FileCommit() {
  for (const Staged& s : staged_) {
    if (!s.temporary.empty()) files_.Remove(s.temporary);
    if (!s.copy.empty()) files_.Remove(s.copy);
  }
}

void FileCommit::Stage(const std::string& path, const std::vector<uint8_t>& bytes) {
  staged_.push_back({path, "", ""});
  staged_.back().temporary = files_.WriteTemporary(path, bytes);
}

void FileCommit::Finish() {
  for (size_t k = 0; k + 1 < staged_.size(); ++k) staged_[k].copy = files_.KeepCopy(staged_[k].path);
  size_t renamed = 0;
  try {
    for (; renamed < staged_.size(); ++renamed) {
      files_.Rename(staged_[renamed].temporary, staged_[renamed].path);
      staged_[renamed].temporary.clear();
    }
  } catch (...) {
    for (size_t k = 0; k < renamed; ++k) {
      try {
        files_.Rename(staged_[k].copy, staged_[k].path);
      } catch (...) {
        // The copy is then the only one of the old content and stays where
        // it is; the error that stopped the commit is the one reported.
      }
      staged_[k].copy.clear();
    }
    throw;
  }
  for (Staged& s : staged_) {
    if (!s.copy.empty()) files_.Remove(s.copy);
    s.copy.clear();
  }
}

}  // namespace mirvane
