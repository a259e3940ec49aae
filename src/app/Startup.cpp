/*
 * Sets the tools and work directories in the shared state.
 */
#include "app/Startup.h"

#include <filesystem>
#include <system_error>

#include "app/ToolsDir.h"

namespace mirvane {

void FormCreate(FirmwareState& state, const std::string& tools_dir, const std::string& work_dir) {
  std::error_code ec;
  if (tools_dir.empty()) {
    state.AppDir = DefaultToolsDir();
  } else {
    std::filesystem::path absolute = std::filesystem::absolute(tools_dir, ec);
    // Normalising is textual: "/a/../b" becomes "/b" without following links. A failed lookup
    // keeps the given name.
    state.AppDir = ec ? tools_dir : absolute.lexically_normal().string();
  }
  state.TempDir = work_dir;
}

}  // namespace mirvane
