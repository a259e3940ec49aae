#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"

namespace mirvane {

// Removes a command's working files when the command ends, whichever way it
// ends, so that no later command can take a stale one for its own output.
class RemovedAtEnd {
 public:
  RemovedAtEnd(Files& files, std::vector<std::string> paths) : files_(files), paths_(std::move(paths)) {}
  ~RemovedAtEnd() {
    for (const std::string& path : paths_) files_.Remove(path);
  }
  RemovedAtEnd(const RemovedAtEnd&) = delete;
  RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

 private:
  Files& files_;
  std::vector<std::string> paths_;
};

}  // namespace mirvane
