/*
 * Turns the given tools directory into a normalised absolute path; if the system cannot make it
 * absolute, the text is returned as given.
 */
#include "commands/DiskSession.h"

#include <filesystem>
#include <system_error>

#include "platform/ToolsDir.h"

namespace mirvane {

std::string ResolveToolsDir(const std::string& given) {
  std::error_code ec;
  if (given.empty()) return DefaultToolsDir();
  const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
  return ec ? given : absolute.lexically_normal().string();
}

}  // namespace mirvane
