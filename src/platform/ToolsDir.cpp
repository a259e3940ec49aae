#include "platform/ToolsDir.h"

#include <filesystem>
#include <system_error>

#include "platform/IoError.h"

// The install layout, set by the build from GNUInstallDirs: the name of the
// binary directory and the helpers' directory relative to it.
#ifndef MIRVANE_BIN_NAME
#define MIRVANE_BIN_NAME "bin"
#endif
#ifndef MIRVANE_TOOLS_FROM_BIN
#define MIRVANE_TOOLS_FROM_BIN "../libexec/mirvane"
#endif

namespace mirvane {

namespace fs = std::filesystem;

std::string ToolsDirForExecutable(const std::string& executable, const std::string& bin_name,
                                  const std::string& tools_from_bin) {
  const fs::path dir = fs::path(executable).lexically_normal().parent_path();
  if (dir.filename() == bin_name) {
    const fs::path tools = (dir / tools_from_bin).lexically_normal();
    std::error_code ec;
    if (fs::is_directory(tools, ec)) return tools.string();
  }
  return dir.string();
}

std::string RunningExecutable() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw IoError("/proc/self/exe", std::nullopt, "cannot read the running program's path: " + ec.message());
  return exe.string();
}

std::string DefaultToolsDir() {
  return ToolsDirForExecutable(RunningExecutable(), MIRVANE_BIN_NAME, MIRVANE_TOOLS_FROM_BIN);
}

}  // namespace mirvane
