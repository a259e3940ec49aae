/*
 * Turns raw arguments into CLI11's form and maps the outcome of parsing to one number: negative to
 * go on, otherwise the exit status.
 */
#include "common/CommandLine.h"

#include <algorithm>
#include <iostream>

namespace tools {

std::vector<std::string> RespellSingleDashOptions(int argc, const char* const* argv,
                                                  std::initializer_list<std::string_view> long_names) {
  auto is_long_name = [&](std::string_view name) {
    return std::find(long_names.begin(), long_names.end(), name) != long_names.end();
  };
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() > 2 && arg.substr(0, 2) == "--" && is_long_name(arg.substr(2))) {
      // ParseOrUsage calls this inside its try block, so the throw ends there as wrong usage.
      throw CLI::ExtrasError({std::string(arg)});
    }
    // With "frames" listed, "-frames" becomes "--frames"; "-b" is too short and "-o2" matches only
    // if "o2" is listed.
    const bool respell = arg.size() > 2 && arg[0] == '-' && arg[1] != '-' && is_long_name(arg.substr(1));
    args.push_back(respell ? "-" + std::string(arg) : std::string(arg));
  }
  return args;
}

int ParseOrUsage(CLI::App& app, int argc, const char* const* argv, std::initializer_list<std::string_view> long_names) {
  try {
    std::vector<std::string> args = RespellSingleDashOptions(argc, argv, long_names);
    // CLI11 consumes the vector from its back.
    std::reverse(args.begin(), args.end());
    app.parse(args);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler must come first or help would return 2.
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << app.get_name() << ": " << e.what() << "\n\n" << app.help();
    return 2;
  }
  return -1;
}

}  // namespace tools
