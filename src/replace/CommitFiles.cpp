#include "replace/CommitFiles.h"

namespace mirvane {

void CommitFiles(ReplaceFiles& files, const std::vector<FileCommit>& commits) {
  std::vector<std::string> temporaries;  // new contents, by commit
  std::vector<std::string> copies;       // old contents of all but the last
  auto remove_all = [&] {
    for (const std::string& path : temporaries) files.Remove(path);
    for (const std::string& path : copies) files.Remove(path);
  };
  try {
    for (const FileCommit& commit : commits) temporaries.push_back(files.WriteTemporary(commit.Path, *commit.NewBytes));
    for (size_t k = 0; k + 1 < commits.size(); ++k)
      copies.push_back(files.WriteTemporary(commits[k].Path, *commits[k].OldBytes));
  } catch (...) {
    remove_all();
    throw;
  }

  size_t renamed = 0;
  try {
    for (; renamed < commits.size(); ++renamed) files.Rename(temporaries[renamed], commits[renamed].Path);
  } catch (...) {
    for (size_t k = 0; k < renamed; ++k) {
      try {
        files.Rename(copies[k], commits[k].Path);
      } catch (...) {
        // Nothing more can be done here; the error that stopped the commit
        // is the one reported.
      }
    }
    remove_all();
    throw;
  }
  for (const std::string& path : copies) files.Remove(path);
}

}  // namespace mirvane
