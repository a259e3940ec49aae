#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pvw32con/PictureFile.h"

namespace tools {

enum class OutputFormat { Bmp, Jpeg };
enum class ColourReduction { None, TrueColour, Colours256, Colours16 };

// Where the picture is drawn on the output frame, in output pixels; it may
// reach past the frame (what lies outside is cut).
struct DrawnArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// One run of the image converter. The edits apply in the order of the
// fields: colours, greyscale, rotation, left-right mirror, top-bottom
// mirror, then the resize.
struct ConvertRequest {
  std::string input;
  std::string output;
  OutputFormat format = OutputFormat::Bmp;
  int jpeg_quality = 100;
  ColourReduction colours = ColourReduction::None;
  bool greyscale = false;
  int rotate_clockwise = 0;  // 0, 90, 180 or 270 degrees
  bool mirror_left_right = false;
  bool mirror_top_bottom = false;
  std::optional<int> width;  // exact output size when both are given
  std::optional<int> height;
  // With the size: the picture is drawn here on a black frame of that size
  // instead of being stretched to it.
  std::optional<DrawnArea> drawn_area;
  // The size the picture will be scaled to after this run's edits (by the
  // next run): a JPEG is then decoded at the smallest of the decoder's own
  // scales (1/2, 1/4, 1/8) that still leaves a margin over that size in each
  // direction (JpegDecodeFactor), which the later scaling can hardly tell
  // from the whole picture.
  std::optional<PictureSize> scaled_to;
};

// Wrong usage: an unknown option, a missing value, contradicting options.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the converter's command line (the arguments after the program name):
//   SRC -w --jh --o OUT.bmp [--24|--c256|--c16] [--g] [--r90|--r180|--r270] [--h] [--v] [--S<w>,<h>]
//   SRC -j --jq100 --o OUT.jpg --X<w> --Y<h> [--P<x>,<y>,<w>,<h>]
// Values are glued to their option ("--jq100", "--X720") except the output
// name, which follows "--o". Throws UsageError naming the offending argument.
ConvertRequest ParseConvertRequest(const std::vector<std::string>& args);

// The usage text for the error message.
const char* ConvertUsage();

// The converter's command line as both programs read it: the request, or
// nothing when the program is to end at once with `exit_status` ("--help"
// printed: 0; wrong usage, said on standard error with the usage: 2).
std::optional<ConvertRequest> ReadCommandLine(int argc, char** argv, int& exit_status);

}  // namespace tools
