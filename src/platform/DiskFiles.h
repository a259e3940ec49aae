/*
 * Puts new content in place mostly by writing a hidden neighbour and renaming it over the name, so
 * readers see old bytes or new, never a mix; Write instead truncates in place. WritablePath must
 * come before WriteTemporary, which relies on its owner check, and Rename finishes the
 * replacement.
 */
#pragma once

#include "platform/Files.h"

namespace mirvane {

// The file operations on the real file system.
class DiskFiles : public Files {
 public:
  // How long Lock waits for another holder before it gives up.
  explicit DiskFiles(int lock_wait_ms = 3000) : lock_wait_ms_(lock_wait_ms) {}

  std::vector<uint8_t> Read(const std::string& path) override;
  std::vector<uint8_t> ReadHashed(const std::string& path, uint64_t& content_hash) override;
  uint64_t HashOf(const std::string& path) override;
  std::unique_ptr<MappedFile> MapForReading(const std::string& path) override;
  std::optional<FileStatus> Status(const std::string& path) override;
  std::optional<FileStatus> LinkStatus(const std::string& path) override;
  std::unique_ptr<FileLock> Lock(const std::string& path) override;
  std::optional<int64_t> Size(const std::string& path) override;
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) override;
  void Remove(const std::string& path) noexcept override;
  std::string ResolvedPath(const std::string& path) override;
  std::string WritablePath(const std::string& path) override;
  // A symbolic link at the path is itself replaced, not the file it leads to.
  void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) override;
  std::string WriteTemporary(const std::string& target, const std::vector<uint8_t>& bytes) override;
  // The copy may share its inode with the original, so calling Write on either changes both.
  std::string KeepCopy(const std::string& path) override;
  void RemoveLeftovers(const std::string& target) noexcept override;
  void Rename(const std::string& from, const std::string& to) override;
  void RenameNew(const std::string& from, const std::string& to) override;

 private:
  // Checked only after a failed try, so 0 still makes one attempt; 3000 allows about 60, 50 ms
  // apart.
  int lock_wait_ms_;
};

}  // namespace mirvane
