/*
 * Treats paths purely as text, without asking the file system. DirectoryOf and BaseName cut at the
 * last slash, and Extension searches the base name alone, so a dot in a directory name never
 * counts.
 */
#include "platform/Paths.h"

namespace mirvane {

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Extension(const std::string& path) {
  const std::string name = BaseName(path);
  const size_t dot = name.find_last_of('.');
  // "a.tar.gz" gives ".gz"; ".profile" is returned whole.
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string AsPathArgument(const std::string& path) {
  return !path.empty() && path.front() == '-' ? "./" + path : path;
}

std::string AsciiUpper(std::string text) {
  // The explicit range keeps the result independent of the locale.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace mirvane
