#pragma once

#include <string>

namespace mirvane {

// dir + "/" + name, without a second "/" when dir ends in one; just name
// when dir is empty.
std::string JoinPath(const std::string& dir, const std::string& name);

// The directory part of a path: "." when it has none, "/" for a file at the root.
std::string DirectoryOf(const std::string& path);

// The file name without its directory.
std::string BaseName(const std::string& path);

// The extension from the last "." of the file name, dot included; empty when
// the file name has no ".".
std::string Extension(const std::string& path);

// The path as an argument of an external program that cannot be read as an
// option: a relative path that begins with "-" gets "./" in front (it names
// the same file); any other path is returned as it is.
std::string AsPathArgument(const std::string& path);

// Upper-cases the letters a to z only; every other character is kept.
std::string AsciiUpper(std::string text);

}  // namespace mirvane
