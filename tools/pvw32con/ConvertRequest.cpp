/*
 * Turns the converter's argument list into a checked ConvertRequest. ReadCommandLine hands the
 * arguments to ParseConvertRequest, which walks them once, lets the Glued helpers read values
 * attached to an option, and checks the rules that span several options only after the walk, so
 * that options may come in any order. Each complaint is thrown as a UsageError, which
 * ReadCommandLine turns into a message, the usage text and exit status 2.
 */
#include "pvw32con/ConvertRequest.h"

#include <charconv>
#include <iostream>

#include "pvw32con/ConverterLimits.h"

namespace tools {
namespace {

// The number glued to `prefix` in `arg`, within [low, high].
int GluedNumber(const std::string& arg, std::size_t prefix, int low, int high) {
  // from_chars skips no blanks and reports a number too large for int as an error instead of
  // wrapping. With prefix 4, "--jq85" gives 85 and `end` reaches `last`; "--jq85x" stops before
  // the x and is refused, and so is a bare "--jq".
  int value = 0;
  const char* first = arg.data() + prefix;
  const char* last = arg.data() + arg.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last || value < low || value > high) {
    throw UsageError(arg + ": expects a number from " + std::to_string(low) + " to " + std::to_string(high) +
                     " right after " + arg.substr(0, prefix));
  }
  return value;
}

// "--P<x>,<y>,<w>,<h>": four numbers, the size positive, the offsets
// within the frame's reach.
DrawnArea GluedArea(const std::string& arg) {
  DrawnArea area;
  int* fields[] = {&area.x, &area.y, &area.width, &area.height};
  const char* at = arg.data() + 3;
  const char* last = arg.data() + arg.size();
  for (int i = 0; i < 4; ++i) {
    // Offsets may go down to -262144, as the picture may start left of or above the frame; a size
    // starts at 1. The bounds also keep x + width and y + height far inside int when the area is
    // clipped later.
    const int low = i < 2 ? -kMaxSourceSide * 16 : 1;
    const auto [end, error] = std::from_chars(at, last, *fields[i]);
    // A comma must follow each of the first three numbers and the fourth must end the argument:
    // "--P-40,0,800,576" gives x -40, y 0 and an 800x576 area, while a fifth number is refused.
    const bool separator_ok = i < 3 ? (end != last && *end == ',') : end == last;
    if (error != std::errc() || end == at || !separator_ok || *fields[i] < low || *fields[i] > kMaxSourceSide * 16)
      throw UsageError(arg + ": expects --P<x>,<y>,<width>,<height> (the size positive)");
    at = end + 1;
  }
  return area;
}

// "--S<w>,<h>": two positive numbers.
PictureSize GluedSize(const std::string& arg) {
  PictureSize size;
  const char* last = arg.data() + arg.size();
  const auto [comma, error] = std::from_chars(arg.data() + 3, last, size.width);
  // The second number is read only if the first one stopped at a comma, so comma + 1 is at most
  // `last`.
  if (error == std::errc() && comma != last && *comma == ',') {
    const auto [end, error2] = std::from_chars(comma + 1, last, size.height);
    if (error2 == std::errc() && end == last && end != comma + 1 && size.width >= 1 && size.height >= 1 &&
        size.width <= kMaxSourceSide && size.height <= kMaxSourceSide)
      return size;
  }
  throw UsageError(arg + ": expects --S<width>,<height> (both positive)");
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

const char* ConvertUsage() {
  return "usage: pvw32con SRC.jpg -w --jh --o OUT.bmp [--24|--c256|--c16] [--g] [--r90|--r180|--r270] [--h] [--v]\n"
         "                [--S<width>,<height>]\n"
         "       pvw32con SRC.bmp -j --jq<1-100> --o OUT.jpg --X<width> --Y<height> [--P<x>,<y>,<w>,<h>]\n"
         "--S names the size the picture will be scaled to after this run: a larger\n"
         "JPEG is decoded smaller, keeping at least twice that size each way: at\n"
         "half its size where its sides halve evenly (with --c256, --c16 or --g, or a\n"
         "CMYK JPEG, at 1/2, 1/4 or 1/8 of it).\n"
         "--P draws the picture into that area of a black frame (it may reach past the\n"
         "frame; what lies outside is cut) instead of stretching it to the frame.\n"
         "The first form reads a JPEG only, the second a BMP only. Temporary files go\n"
         "into the folder of OUT.\n";
}

ConvertRequest ParseConvertRequest(const std::vector<std::string>& args) {
  ConvertRequest request;
  // Kept apart from request.format, whose default is Bmp, so that a missing -w or -j is still
  // noticed after the loop.
  std::optional<OutputFormat> format;
  bool colours_set = false, rotation_set = false;
  // Only the presence of an earlier value is tested, so the same option given twice is refused
  // too; the colour and rotation setters work alike.
  auto set_format = [&](OutputFormat f, const std::string& arg) {
    if (format) throw UsageError(arg + ": -w and -j exclude each other");
    format = f;
  };
  auto set_colours = [&](ColourReduction c, const std::string& arg) {
    if (colours_set) throw UsageError(arg + ": only one of --24, --c256, --c16");
    colours_set = true;
    request.colours = c;
  };
  auto set_rotation = [&](int degrees, const std::string& arg) {
    if (rotation_set) throw UsageError(arg + ": only one of --r90, --r180, --r270");
    rotation_set = true;
    request.rotate_clockwise = degrees;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options with a glued value are matched by prefix, the others as whole words. Where no setter
    // guards an option, as with --X, a repeat overwrites the earlier value. A lone "-" passes as a
    // source name.
    if (arg == "-w") set_format(OutputFormat::Bmp, arg);
    else if (arg == "-j") set_format(OutputFormat::Jpeg, arg);
    else if (arg == "--jh") {}  // Baseline JPEG header: the only kind written.
    else if (StartsWith(arg, "--jq")) request.jpeg_quality = GluedNumber(arg, 4, 1, 100);
    else if (arg == "--o") {
      if (i + 1 == args.size()) throw UsageError("--o: expects the output file name after it");
      // Takes the next argument whatever it looks like, even with a leading dash, and moves i past
      // it so that it is not read again as an option or source.
      request.output = args[++i];
    }
    else if (StartsWith(arg, "--X")) request.width = GluedNumber(arg, 3, 1, kMaxSourceSide);
    else if (StartsWith(arg, "--Y")) request.height = GluedNumber(arg, 3, 1, kMaxSourceSide);
    else if (StartsWith(arg, "--P")) request.drawn_area = GluedArea(arg);
    else if (StartsWith(arg, "--S")) request.scaled_to = GluedSize(arg);
    else if (arg == "--24") set_colours(ColourReduction::TrueColour, arg);
    else if (arg == "--c256") set_colours(ColourReduction::Colours256, arg);
    else if (arg == "--c16") set_colours(ColourReduction::Colours16, arg);
    else if (arg == "--g") request.greyscale = true;
    else if (arg == "--r90") set_rotation(90, arg);
    else if (arg == "--r180") set_rotation(180, arg);
    else if (arg == "--r270") set_rotation(270, arg);
    else if (arg == "--h") request.mirror_left_right = true;
    else if (arg == "--v") request.mirror_top_bottom = true;
    else if (StartsWith(arg, "-") && arg.size() > 1) throw UsageError(arg + ": unknown option");
    else if (request.input.empty()) request.input = arg;
    else throw UsageError(arg + ": a second source file; only one is converted");
  }
  if (request.input.empty()) throw UsageError("no source file");
  if (!format) throw UsageError("neither -w (BMP) nor -j (JPEG) given");
  if (request.output.empty()) throw UsageError("no output file (--o NAME)");
  if (request.width.has_value() != request.height.has_value()) throw UsageError("--X and --Y go together");
  if (request.drawn_area && !request.width) throw UsageError("--P needs the frame's size (--X and --Y)");
  if (request.scaled_to && *format != OutputFormat::Bmp) throw UsageError("--S goes with -w (it reads a JPEG)");
  request.format = *format;
  return request;
}

std::optional<ConvertRequest> ReadCommandLine(int argc, char** argv, int& exit_status) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help is recognised only as the sole argument; beside others the parser handles it like any
  // other word.
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << ConvertUsage();
    exit_status = 0;
    return std::nullopt;
  }
  try {
    // On success exit_status stays as the caller set it.
    return ParseConvertRequest(args);
  } catch (const UsageError& e) {
    std::cerr << "pvw32con: " << e.what() << '\n' << ConvertUsage();
    exit_status = 2;
    return std::nullopt;
  }
}

}  // namespace tools
