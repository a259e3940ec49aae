#pragma once

#include <string>

namespace mirvane::test {

// A file of tests/data: the small real streams and pictures the tests use.
inline std::string DataFile(const std::string& name) { return std::string(MIRVANE_TEST_DATA) + "/" + name; }

}  // namespace mirvane::test
