#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert/PictureShape.h"

namespace mirvane {

// The "Color control", "Orientation" and shape choices of a JPEG conversion.
struct ConversionChoices {
  enum class Colors { Full24Bit, Palette256, Palette16 };
  Colors colors = Colors::Full24Bit;
  bool greyscale = false;
  int rotation = 0;  // degrees: 0, 90, 180 or 270
  bool hmirror = false;
  bool vmirror = false;
  PictureShape shape = PictureShape::Stretch;  // applied after turning and mirroring
};

// The choices for a picture stored with this EXIF orientation (1 to 8): the
// turn that sets it upright comes first, then the user's rotation and
// mirroring, folded into one rotation and mirroring of the converter (which
// turns first, then mirrors left-right, then top-bottom). Orientation 1, or
// one out of range, leaves the choices as they are.
ConversionChoices Upright(const ConversionChoices& choices, int orientation);

// The choices as the option texts the first converter pass takes, in the
// order it applies them: colour depth, greyscale, rotation, horizontal and
// vertical mirroring.
std::vector<std::string> ConversionOptions(const ConversionChoices& choices);

// Argument vectors of the conversion's programs (without the program itself).
// Every path is passed whole, as one argument (there is no shell and no
// quoting), and a relative one that begins with "-" as "./-...", so that no
// program reads a file name as an option.

// pvw32con SRC -w --jh --o $jpg_res.bmp OPTIONS... [--S<w>,<h>]
// With `scaled_to` (the size the second pass scales the turned picture to:
// the frame, or the area it is drawn in), the converter may decode a large
// JPEG at a reduced scale that keeps at least twice that size.
std::vector<std::string> FirstConverterArgs(const std::string& source, const std::string& temp_dir,
                                            const std::vector<std::string>& options,
                                            const std::optional<std::pair<int32_t, int32_t>>& scaled_to = std::nullopt);
// pvw32con $jpg_res.bmp -j --jq100 --o $jpg_res.jpg --X<w> --Y<h> [--P<x>,<y>,<w>,<h>]
// (with a placement the picture is drawn there on a black frame instead of
// being stretched to it).
std::vector<std::string> SecondConverterArgs(const std::string& temp_dir, int32_t width, int32_t height,
                                             const std::optional<DrawnArea>& placement = std::nullopt);
// jpeg2yuv -Ip -L0 -n1 -v0 -f29.97|-f25 -j $jpg_res.jpg
std::vector<std::string> Jpeg2YuvArgs(const std::string& temp_dir, bool ntsc);
// mpeg2enc -f 8 -n n | -f 3 -n p, -b RATE -r 16 -a ASPECT -v 0 -o OUT; the
// aspect ratio code is the original picture's (2, 4:3, unless told).
std::vector<std::string> Mpeg2EncArgs(int32_t bitrate, bool ntsc, const std::string& output, int aspect_code = 2);
// yuvscaler -M NO_HEADER
std::vector<std::string> YuvScalerArgs();
// xvid_encraw -i $tmp.yuv -type 0 -single -cq Q -w W -h H -framerate F -frames 1 -lumimasking -qtype 0 -o OUT;
// the quantizer as text, which may have decimals ("4.125": the encoder mixes
// quantizers 4 and 5 over the macroblocks).
std::vector<std::string> XvidEncrawArgs(const std::string& temp_dir, const std::string& quantizer, int32_t width,
                                        int32_t height, bool ntsc, const std::string& output);

}  // namespace mirvane
