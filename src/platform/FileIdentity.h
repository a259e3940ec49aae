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

// What the file system says of a file: of the file a name leads to
// (symbolic links followed), or of the name itself (Files::LinkStatus).
struct FileStatus {
  FileIdentity identity;  // content_hash left 0: the status reads no bytes
  bool regular = false;
  bool directory = false;
  bool symlink = false;   // only where links are not followed
  uint64_t links = 0;     // names of the file (hard links)
  uint32_t owner = 0;     // user id
  uint32_t group = 0;     // group id
  uint32_t mode = 0;      // permission bits (07777)

  bool SameFileAs(const FileStatus& other) const {
    return identity.device == other.identity.device && identity.inode == other.identity.inode;
  }
};

}  // namespace mirvane
