#include "convert/ConversionCommands.h"

#include "platform/Paths.h"
#include "platform/WorkDir.h"

namespace mirvane {

std::vector<std::string> ConversionOptions(const ConversionChoices& choices) {
  using Colors = ConversionChoices::Colors;
  std::vector<std::string> options;
  options.push_back(choices.colors == Colors::Full24Bit ? "--24" : choices.colors == Colors::Palette256 ? "--c256" : "--c16");
  if (choices.greyscale) options.push_back("--g");
  if (choices.rotation == 90 || choices.rotation == 180 || choices.rotation == 270)
    options.push_back("--r" + std::to_string(choices.rotation));
  if (choices.hmirror) options.push_back("--h");
  if (choices.vmirror) options.push_back("--v");
  return options;
}

namespace {

// A turn or mirroring of the picture as a 2x2 matrix on coordinates from its
// centre, x to the right and y down: {a, b, c, d} maps (x, y) to
// (a x + b y, c x + d y).
struct Turn {
  int a, b, c, d;
  bool operator==(const Turn&) const = default;
};

Turn Then(const Turn& first, const Turn& second) {  // second after first
  return {second.a * first.a + second.b * first.c, second.a * first.b + second.b * first.d,
          second.c * first.a + second.d * first.c, second.c * first.b + second.d * first.d};
}

constexpr Turn kNone{1, 0, 0, 1};
constexpr Turn kClockwise{0, -1, 1, 0};  // (1, 0), the right, goes to (0, 1), below
constexpr Turn kLeftRight{-1, 0, 0, 1};
constexpr Turn kTopBottom{1, 0, 0, -1};

Turn Clockwise(int degrees) {
  Turn t = kNone;
  for (int k = 0; k < degrees / 90; ++k) t = Then(t, kClockwise);
  return t;
}

// What the converter does for the choices: turn, then mirror left-right,
// then top-bottom.
Turn ConverterTurn(int rotation, bool hmirror, bool vmirror) {
  Turn t = Clockwise(rotation);
  if (hmirror) t = Then(t, kLeftRight);
  if (vmirror) t = Then(t, kTopBottom);
  return t;
}

// The turn that sets a picture with this EXIF orientation upright.
Turn ExifTurn(int orientation) {
  switch (orientation) {
    case 2: return kLeftRight;
    case 3: return Clockwise(180);
    case 4: return kTopBottom;
    case 5: return Then(Clockwise(90), kLeftRight);  // transpose
    case 6: return Clockwise(90);
    case 7: return Then(Clockwise(90), kTopBottom);  // transverse
    case 8: return Clockwise(270);
    default: return kNone;
  }
}

}  // namespace

ConversionChoices Upright(const ConversionChoices& choices, int orientation) {
  if (orientation < 2 || orientation > 8) return choices;
  const Turn wanted = Then(ExifTurn(orientation), ConverterTurn(choices.rotation, choices.hmirror, choices.vmirror));
  ConversionChoices upright = choices;
  // Every turn of the picture is one rotation, mirrored left-right or not.
  for (int rotation : {0, 90, 180, 270}) {
    for (bool hmirror : {false, true}) {
      if (ConverterTurn(rotation, hmirror, false) == wanted) {
        upright.rotation = rotation;
        upright.hmirror = hmirror;
        upright.vmirror = false;
        return upright;
      }
    }
  }
  return choices;  // not reached: the eight turns are all covered above
}

namespace {

// A work file as a program argument; the work directory may be relative (a
// relative $TMP) and then begin with "-".
std::string WorkFile(const std::string& temp_dir, const char* name) { return AsPathArgument(JoinPath(temp_dir, name)); }

}  // namespace

std::vector<std::string> FirstConverterArgs(const std::string& source, const std::string& temp_dir,
                                            const std::vector<std::string>& options,
                                            const std::optional<std::pair<int32_t, int32_t>>& scaled_to) {
  std::vector<std::string> args = {AsPathArgument(source), "-w", "--jh", "--o", WorkFile(temp_dir, work_file::kJpgResBmp)};
  args.insert(args.end(), options.begin(), options.end());
  if (scaled_to) args.push_back("--S" + std::to_string(scaled_to->first) + "," + std::to_string(scaled_to->second));
  return args;
}

std::vector<std::string> SecondConverterArgs(const std::string& temp_dir, int32_t width, int32_t height,
                                             const std::optional<DrawnArea>& placement) {
  std::vector<std::string> args = {WorkFile(temp_dir, work_file::kJpgResBmp), "-j", "--jq100", "--o",
                                   WorkFile(temp_dir, work_file::kJpgResJpg), "--X" + std::to_string(width),
                                   "--Y" + std::to_string(height)};
  if (placement)
    args.push_back("--P" + std::to_string(placement->x) + "," + std::to_string(placement->y) + "," +
                   std::to_string(placement->width) + "," + std::to_string(placement->height));
  return args;
}

std::vector<std::string> Jpeg2YuvArgs(const std::string& temp_dir, bool ntsc) {
  return {"-Ip", "-L0", "-n1", "-v0", ntsc ? "-f29.97" : "-f25", "-j", WorkFile(temp_dir, work_file::kJpgResJpg)};
}

std::vector<std::string> Mpeg2EncArgs(int32_t bitrate, bool ntsc, const std::string& output, int aspect_code) {
  std::vector<std::string> args =
      ntsc ? std::vector<std::string>{"-f", "8", "-n", "n"} : std::vector<std::string>{"-f", "3", "-n", "p"};
  args.push_back("-b");
  args.push_back(std::to_string(bitrate));
  for (const char* a : {"-r", "16", "-a"}) args.push_back(a);
  args.push_back(std::to_string(aspect_code));
  for (const char* a : {"-v", "0", "-o"}) args.push_back(a);
  args.push_back(AsPathArgument(output));
  return args;
}

std::vector<std::string> YuvScalerArgs() { return {"-M", "NO_HEADER"}; }

std::vector<std::string> XvidEncrawArgs(const std::string& temp_dir, const std::string& quantizer, int32_t width,
                                        int32_t height, bool ntsc, const std::string& output) {
  return {"-i",      WorkFile(temp_dir, work_file::kTmpYuv),
          "-type",   "0",
          "-single", "-cq",
          quantizer,
          "-w",      std::to_string(width),
          "-h",      std::to_string(height),
          "-framerate", ntsc ? "29.97" : "25",
          "-frames", "1",
          "-lumimasking", "-qtype",
          "0",       "-o",
          AsPathArgument(output)};
}

}  // namespace mirvane
