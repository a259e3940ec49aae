#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replace/ReplaceFiles.h"

namespace mirvane {

// A file to replace with new content, with its content before (for putting
// it back when a later file of the same commit fails).
struct FileCommit {
  std::string Path;  // as WritablePath returned it
  const std::vector<uint8_t>* NewBytes = nullptr;
  const std::vector<uint8_t>* OldBytes = nullptr;  // needed for every file but the last
};

// Replaces the files with their new content, all or none: every new content
// (and a copy of the old content of every file but the last) is first written
// to a temporary file beside its target; only then are they renamed over the
// targets, in order. When a rename fails, the files renamed before it are put
// back from their copies, the temporary files are removed and the error goes
// on. The last file's rename is the point of commit.
//
// What is left open: a crash between two renames, or a failure to put a file
// back, leaves the earlier files new and the later ones old. Callers put the
// file that matters most to the user last (the firmware file, after its
// working copy), so that then only the working copy is ahead of it.
void CommitFiles(ReplaceFiles& files, const std::vector<FileCommit>& commits);

}  // namespace mirvane
