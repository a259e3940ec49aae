#pragma once

#include <cstdint>

namespace mirvane {

// What tells one file from another, and a file from its changed self: where
// it lives (device and inode), its size, its modification time and a hash of
// its bytes. Equal identities mean "the same file, unchanged" for every
// purpose of the program.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;    // nanoseconds since the epoch
  uint64_t content_hash = 0;  // ContentHash of the bytes; set by whoever read them

  bool operator==(const FileIdentity&) const = default;
};

// What the file system says of a file, following symbolic links.
struct FileStatus {
  FileIdentity identity;  // content_hash left 0: the status reads no bytes
  bool regular = false;
  bool directory = false;
  uint64_t links = 0;     // names of the file (hard links)

  bool SameFileAs(const FileStatus& other) const {
    return identity.device == other.identity.device && identity.inode == other.identity.inode;
  }
};

}  // namespace mirvane
