#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirvane {

// The file operations of a replacement, each one step that either completes
// or throws IoError. The replacement reads its inputs whole, changes them in
// memory and commits through temporary files and renames, so tests can make
// any single step fail and see that every file stayed as it was.
class ReplaceFiles {
 public:
  virtual ~ReplaceFiles() = default;

  virtual std::vector<uint8_t> Read(const std::string& path) = 0;

  // The path to replace for `path` (symbolic links resolved, so the link
  // stays and the file it names is replaced), after checking that the file
  // and its directory are writable.
  virtual std::string WritablePath(const std::string& path) = 0;

  // Writes the bytes to a new file beside `target` (same directory, so a
  // rename can replace the target), with the target's permission bits,
  // flushed to the disk. Returns its path.
  virtual std::string WriteTemporary(const std::string& target, const std::vector<uint8_t>& bytes) = 0;

  // A copy of the file as it is now, beside it, for putting it back later
  // (a second link to it where the file system allows); returns its path.
  virtual std::string KeepCopy(const std::string& path) = 0;

  // Renames `from` over `to` in one step.
  virtual void Rename(const std::string& from, const std::string& to) = 0;

  // Removes a temporary file; never fails (a leftover is only untidy).
  virtual void Remove(const std::string& path) noexcept = 0;
};

}  // namespace mirvane
