#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/FileIo.h"

namespace mirvane {

// Removes the command's working files when the command ends, whichever way
// it ends, so that no later command can take a stale one for its own output.
class RemovedAtEnd {
 public:
  explicit RemovedAtEnd(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  ~RemovedAtEnd() {
    for (const std::string& path : paths_) RemoveIfExists(path);
  }
  RemovedAtEnd(const RemovedAtEnd&) = delete;
  RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

 private:
  std::vector<std::string> paths_;
};

}  // namespace mirvane
