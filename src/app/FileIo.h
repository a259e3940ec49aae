#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirvane {

// Reads a whole regular file into memory. Throws IoError naming the file when
// it cannot be opened or read, or is not a regular file.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Creates (or truncates) the file and writes the bytes. Throws IoError.
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

bool FileExists(const std::string& path);

// The size of the file, or nothing when there is no such file.
std::optional<int64_t> FileSize(const std::string& path);

// Removes the file if it exists; a missing file is not an error.
void RemoveIfExists(const std::string& path);

// The file name without its directory.
std::string BaseName(const std::string& path);

// The extension from the last "." of the file name, dot included; empty when
// the file name has no ".".
std::string Extension(const std::string& path);

// Upper-cases the letters a to z only; every other character is kept.
std::string AsciiUpper(std::string text);

}  // namespace mirvane
