#pragma once

#include "replace/ReplaceFiles.h"

namespace mirvane {

// The replacement's file operations on the real file system.
class DiskFiles : public ReplaceFiles {
 public:
  std::vector<uint8_t> Read(const std::string& path) override;
  std::string WritablePath(const std::string& path) override;
  std::string WriteTemporary(const std::string& target, const std::vector<uint8_t>& bytes) override;
  std::string KeepCopy(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) noexcept override;
};

}  // namespace mirvane
