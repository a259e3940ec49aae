#include "platform/WorkDir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/IoError.h"
#include "platform/Paths.h"

namespace mirvane {
namespace {

std::string BaseTempDir() {
  for (const char* name : {"TMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

}  // namespace

WorkDir::WorkDir() {
  std::string pattern = JoinPath(BaseTempDir(), "mirvane-XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    throw SystemIoError(pattern, std::nullopt, "cannot make the work directory", errno);
  path_ = buffer.data();
}

WorkDir::~WorkDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace mirvane
