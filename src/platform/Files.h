#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirvane {

// The file operations of the commands, each one step that either completes
// or throws IoError naming the file. Commands read their inputs whole, change
// them in memory and commit through temporary files and renames, so tests can
// put a fake here and make any single step fail.
class Files {
 public:
  virtual ~Files() = default;

  virtual std::vector<uint8_t> Read(const std::string& path) = 0;

  // The size of the file, or nothing when there is no such file.
  virtual std::optional<int64_t> Size(const std::string& path) = 0;

  // Creates (or truncates) the file and writes the bytes.
  virtual void Write(const std::string& path, const std::vector<uint8_t>& bytes) = 0;

  // Removes the file if it exists; never fails (a leftover is only untidy).
  virtual void Remove(const std::string& path) noexcept = 0;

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
};

}  // namespace mirvane
