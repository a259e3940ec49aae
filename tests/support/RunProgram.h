#pragma once

#include <map>
#include <string>
#include <vector>

namespace mirvane::test {

struct ProgramResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs a program of the build directory with the arguments, standard input
// from `input`, and extra environment variables, in the directory `cwd`
// (empty: the caller's); waits for it and returns what it wrote.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "",
                         const std::map<std::string, std::string>& env = {}, const std::string& cwd = "");

}  // namespace mirvane::test
