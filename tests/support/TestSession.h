#pragma once

#include <string>

#include "commands/Session.h"
#include "platform/DiskFiles.h"
#include "platform/ProcessRunner.h"
#include "support/TempDir.h"

namespace mirvane::test {

// A session on the disk's files, with a private work directory of its own
// and the external programs of `tools_dir` (by default the build directory,
// which holds them all).
class TestSession {
 public:
  explicit TestSession(const std::string& tools_dir = MIRVANE_BUILD_DIR)
      : runner(tools_dir), session(files, runner, work.path()) {}

  TempDir work;
  DiskFiles files;
  ProcessRunner runner;
  Session session;
};

}  // namespace mirvane::test
