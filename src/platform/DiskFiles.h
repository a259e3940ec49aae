#pragma once

#include "platform/Files.h"

namespace mirvane {

// The file operations on the real file system.
class DiskFiles : public Files {
 public:
  std::vector<uint8_t> Read(const std::string& path) override;
  std::optional<int64_t> Size(const std::string& path) override;
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) override;
  void Remove(const std::string& path) noexcept override;
  std::string WritablePath(const std::string& path) override;
  std::string WriteTemporary(const std::string& target, const std::vector<uint8_t>& bytes) override;
  std::string KeepCopy(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
};

}  // namespace mirvane
