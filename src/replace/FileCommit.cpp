/*
 * Queues new content as temporary files and brings it in with renames, so that a group of files
 * changes together. The staging methods add entries to staged_, Finish works through them in
 * order, and the destructor removes whatever files the entries still name. An empty name therefore
 * means that nothing is left to remove.
 */
#include "replace/FileCommit.h"

namespace mirvane {

FileCommit::~FileCommit() {
  for (const Staged& s : staged_) {
    if (!s.temporary.empty()) files_.Remove(s.temporary);
    if (!s.copy.empty()) files_.Remove(s.copy);
  }
}

void FileCommit::Stage(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The entry goes in before the write: if the write throws, its temporary is still empty and the
  // destructor skips it.
  staged_.push_back({path, "", ""});
  staged_.back().temporary = files_.WriteTemporary(path, bytes);
}

void FileCommit::StageNew(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& like) {
  staged_.push_back({path, "", "", true});
  staged_.back().temporary = files_.WriteTemporary(like, bytes);
}

void FileCommit::StageCopyOf(const std::string& path, const std::string& of) {
  staged_.push_back({path, "", "", true});
  staged_.back().temporary = files_.KeepCopy(of);
}

void FileCommit::StageReplacementBy(const std::string& path, const std::string& of) {
  staged_.push_back({path, "", ""});
  staged_.back().temporary = files_.KeepCopy(of);
}

void FileCommit::Finish() {
  // Written as k + 1 < size() because size() - 1 would wrap round on an empty list.
  for (size_t k = 0; k + 1 < staged_.size(); ++k)
    if (!staged_[k].created) staged_[k].copy = files_.KeepCopy(staged_[k].path);
  size_t renamed = 0;
  try {
    for (; renamed < staged_.size(); ++renamed) {
      Staged& s = staged_[renamed];
      if (s.created)
        files_.RenameNew(s.temporary, s.path);
      else
        files_.Rename(s.temporary, s.path);
      // The rename used up this name, so the destructor must not remove it.
      s.temporary.clear();
    }
  } catch (...) {
    for (size_t k = 0; k < renamed; ++k) {
      if (staged_[k].created) {
        files_.Remove(staged_[k].path);
        continue;
      }
      try {
        files_.Rename(staged_[k].copy, staged_[k].path);
      } catch (...) {
        // The copy is then the only one of the old content and stays where
        // it is; the error that stopped the commit is the one reported.
      }
      // Cleared after a failed rename too, which keeps the destructor from deleting the surviving
      // copy.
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
