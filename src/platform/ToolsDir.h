#pragma once

#include <string>

namespace mirvane {

// The directory of the external programs that belong to the executable at
// `executable` (an absolute path). An installed executable lies in
// <prefix>/bin and its helpers in <prefix>/libexec/mirvane: when the
// executable's directory is named `bin_name` and `tools_from_bin` (relative
// to that directory) is a directory, that one, normalised. Otherwise the
// executable's own directory, which in a build tree holds every helper. The
// current directory never takes part: a program that happens to lie there is
// never started.
std::string ToolsDirForExecutable(const std::string& executable, const std::string& bin_name,
                                  const std::string& tools_from_bin);

// The absolute path of the running executable, from /proc/self/exe; an
// IoError naming that link when it cannot be read.
std::string RunningExecutable();

// ToolsDirForExecutable of the running executable with the install layout
// the program was built for.
std::string DefaultToolsDir();

}  // namespace mirvane
