#pragma once

#include <string>

#include "commands/Session.h"
#include "platform/DiskFiles.h"
#include "platform/ProcessRunner.h"
#include "platform/WorkDir.h"

namespace mirvane {

// Where the external programs are looked for: the directory given by the
// user (made absolute), else the running executable's helpers directory
// (DefaultToolsDir), never the current directory. An IoError when the
// executable's own path cannot be read.
std::string ResolveToolsDir(const std::string& given);

// A session on the real system: its own private work directory (gone with
// the object), the disk's files and the programs of the tools directory.
class DiskSession {
 public:
  // `tools_dir` as the user gave it; see ResolveToolsDir. Each external
  // program runs at most `time_limit_seconds` (0: no limit).
  explicit DiskSession(const std::string& tools_dir,
                       int time_limit_seconds = ProcessRunner::kDefaultTimeLimitSeconds)
      : runner_(ResolveToolsDir(tools_dir), time_limit_seconds), session_(files_, runner_, work_dir_.path()) {}

  Session& session() { return session_; }
  const std::string& tools_dir() const { return runner_.tools_dir(); }

 private:
  WorkDir work_dir_;
  DiskFiles files_;
  ProcessRunner runner_;
  Session session_;
};

}  // namespace mirvane
