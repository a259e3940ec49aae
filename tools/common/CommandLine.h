#pragma once

#include <CLI/CLI.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The programs these tools stand in for spell some long options with one
// dash ("-frames"), which CLI11 reads as a cluster of short flags. Returns
// the arguments after the program name with each of `long_names` (given
// without dashes) respelled with two dashes, as the app declares them; every
// other argument is kept. The two-dash spelling typed by a user is not one of
// the programs' options: it throws CLI::ExtrasError.
std::vector<std::string> RespellSingleDashOptions(int argc, const char* const* argv,
                                                  std::initializer_list<std::string_view> long_names);

// Respells (see above) and parses the command line. On wrong usage prints the
// reason and the usage text to stderr and returns the exit status to end with
// (2); on --help prints the usage to stdout and returns 0; returns -1 when the
// program should go on.
int ParseOrUsage(CLI::App& app, int argc, const char* const* argv,
                 std::initializer_list<std::string_view> long_names = {});

}  // namespace tools
