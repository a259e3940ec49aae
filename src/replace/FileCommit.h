#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace mirvane {

// Replaces files with new content, all or none. Each new content is written
// to a temporary file beside its target as it is staged; Finish keeps a copy
// of every staged file but the last, then renames the temporary files over
// their targets in the order staged. When a rename fails, the files renamed
// before it are put back from their copies (files made new are removed) and
// the error goes on. Whatever an
// unfinished or failed commit left is removed when the object goes.
//
// The last file's rename is the point of commit. What stays open: a crash
// between two renames, or a failure to put a file back, leaves the earlier
// files new and the later ones old. Callers stage the file that matters most
// to the user last (the firmware file, after its working copy), so that then
// only the working copy is ahead of it.
class FileCommit {
 public:
  explicit FileCommit(Files& files) : files_(files) {}
  ~FileCommit();
  FileCommit(const FileCommit&) = delete;
  FileCommit& operator=(const FileCommit&) = delete;

  // `path` as WritablePath returned it. The bytes are written at once and
  // may change afterwards.
  void Stage(const std::string& path, const std::vector<uint8_t>& bytes);
  // A file that does not exist yet, made beside `like` and with its owner,
  // permission bits and attributes. Its rename never replaces a file that
  // appeared meanwhile (that fails the commit); when the commit fails after
  // it, the new file is removed again.
  void StageNew(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& like);
  // Like StageNew, with the content `of` has now: a second link to that file
  // where the file system allows (Files::KeepCopy), which costs no write and
  // keeps its owner, bits, attributes and time exactly. Since every commit
  // renames new files over its targets and never writes into them, the
  // linked content stays as it is.
  void StageCopyOf(const std::string& path, const std::string& of);
  // `path` (as WritablePath returned it) replaced by the content `of` has
  // now, as StageCopyOf takes it: a second link to `of`, with its owner,
  // bits, attributes and time, renamed over `path`.
  void StageReplacementBy(const std::string& path, const std::string& of);
  void Finish();

 private:
  struct Staged {
    std::string path;
    std::string temporary;
    std::string copy;  // the file as it was, for all but the last
    bool created = false;
  };
  Files& files_;
  std::vector<Staged> staged_;
};

}  // namespace mirvane
