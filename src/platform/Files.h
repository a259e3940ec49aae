#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ContentHash.h"
#include "platform/FileIdentity.h"
#include "platform/MappedFile.h"

namespace mirvane {

// An advisory lock on a file, held as long as the object lives.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// The file operations of the commands, each one step that either completes
// or throws IoError naming the file. Commands read their inputs whole, change
// them in memory and commit through temporary files and renames, so tests can
// put a fake here and make any single step fail.
class Files {
 public:
  virtual ~Files() = default;

  // Reads a regular file whole; anything else (a directory, a device, a
  // FIFO) is refused before a byte is read.
  virtual std::vector<uint8_t> Read(const std::string& path) = 0;

  // Read, and the ContentHash of the bytes read: the disk's files hash each
  // piece as it comes in, while it is still in the cache.
  virtual std::vector<uint8_t> ReadHashed(const std::string& path, uint64_t& content_hash) {
    std::vector<uint8_t> bytes = Read(path);
    content_hash = ContentHash(bytes);
    return bytes;
  }

  // The file's bytes mapped for reading (MappedFile), or nothing where they
  // cannot be: the caller reads the file then. Fakes map nothing.
  virtual std::unique_ptr<MappedFile> MapForReading(const std::string&) { return nullptr; }

  // ContentHash of the file's bytes as they are now, without keeping them:
  // whether a file still holds the bytes read earlier.
  virtual uint64_t HashOf(const std::string& path) { return ContentHash(Read(path)); }

  // What the file system says of the file (symbolic links followed), or
  // nothing when there is no such file.
  virtual std::optional<FileStatus> Status(const std::string& path) = 0;
  // What the file system says of the name itself (a symbolic link is not
  // followed), or nothing when the name is free.
  virtual std::optional<FileStatus> LinkStatus(const std::string& path) = 0;

  // Takes an exclusive advisory lock on the file, waiting a few seconds at
  // most for another holder; throws IoError when it stays taken. Every
  // program that changes firmware files through this interface takes it
  // first, so two of them never interleave.
  virtual std::unique_ptr<FileLock> Lock(const std::string& path) = 0;

  // The size of the file, or nothing when there is no such file.
  virtual std::optional<int64_t> Size(const std::string& path) = 0;

  // Creates (or truncates) the file and writes the bytes.
  virtual void Write(const std::string& path, const std::vector<uint8_t>& bytes) = 0;

  // Removes the file if it exists; never fails (a leftover is only untidy).
  virtual void Remove(const std::string& path) noexcept = 0;

  // The path with every symbolic link and "." or ".." resolved, or the path
  // as it is where it cannot be resolved (a name that does not exist yet).
  virtual std::string ResolvedPath(const std::string& path) = 0;

  // The path to replace for `path` (symbolic links resolved, so the link
  // stays and the file it names is replaced), after checking that the file
  // and its directory are writable and that a file written in its place can
  // keep its owner and group (a file is never handed to the user who
  // replaces it): IoError otherwise, told in one plain sentence.
  virtual std::string WritablePath(const std::string& path) = 0;

  // Writes an output file (an export) whole or not at all: a temporary file
  // beside `path`, flushed to the disk, then renamed over the name. A symbolic
  // link at the name is replaced, never written through; an existing file's
  // permission bits are kept, a new one gets 0666 less the umask. On any
  // failure the name keeps what it held and the temporary file goes.
  virtual void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) = 0;

  // Writes the bytes to a new file beside `target` (same directory, so a
  // rename can replace the target), with the target's owner, group,
  // permission bits and extended attributes where the system allows,
  // flushed to the disk. Returns its path.
  virtual std::string WriteTemporary(const std::string& target, const std::vector<uint8_t>& bytes) = 0;

  // A copy of the file as it is now, beside it, for putting it back later
  // (a second link to it where the file system allows); returns its path.
  virtual std::string KeepCopy(const std::string& path) = 0;

  // Removes the files a replacement of `target` left beside it when its
  // program ended before it could (they name the process that made them, and
  // only those of processes that no longer exist go). Never fails.
  virtual void RemoveLeftovers(const std::string& target) noexcept = 0;

  // Renames `from` over `to` in one step.
  virtual void Rename(const std::string& from, const std::string& to) = 0;

  // Renames `from` to `to` in one step, failing when `to` exists: a file
  // made this way never replaces one that was there.
  virtual void RenameNew(const std::string& from, const std::string& to) = 0;
};

}  // namespace mirvane
