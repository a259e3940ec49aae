#include "common/CommandLine.h"

#include <algorithm>
#include <iostream>

namespace tools {

std::vector<std::string> RespellSingleDashOptions(int argc, const char* const* argv,
                                                  std::initializer_list<std::string_view> long_names) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const bool respell = arg.size() > 2 && arg[0] == '-' && arg[1] != '-' &&
                         std::find(long_names.begin(), long_names.end(), arg.substr(1)) != long_names.end();
    args.push_back(respell ? "-" + std::string(arg) : std::string(arg));
  }
  return args;
}

int ParseOrUsage(CLI::App& app, std::vector<std::string> args) {
  // CLI11 consumes the vector from its back.
  std::reverse(args.begin(), args.end());
  try {
    app.parse(args);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << app.get_name() << ": " << e.what() << "\n\n" << app.help();
    return 2;
  }
  return -1;
}

}  // namespace tools
