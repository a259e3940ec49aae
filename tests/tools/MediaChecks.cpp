/*
 * Gives the tool tests their independent view of media files: ffmpeg makes and decodes pictures,
 * ffprobe reports stream values, and small helpers read files and compare samples. The functions
 * share no state and pass data through files and byte vectors. Failures are reported in different
 * ways, by an empty result or by an exception, so callers have to check sizes.
 */
#include "tools/MediaChecks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "support/RunProgram.h"

namespace mirvane::test {

// An empty file gives an empty vector, not nullopt, so a caller can tell it from a file that was
// never written.
std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The directory iterator promises no order; sorting lets tests compare against a fixed list.
std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Empty sets are refused as well; otherwise two failed decodes would compare as equal and pass
  // with infinity.
  if (a.size() != b.size() || a.empty()) throw std::invalid_argument("PSNR of sample sets of different sizes");
  double squared = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    squared += d * d;
  }
  if (squared == 0) return std::numeric_limits<double>::infinity();
  // The peak squared over the mean squared error. If every sample is off by 1, the mean is 1 and
  // the result is 10 * log10(65025), about 48.1 dB.
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squared);
}

std::vector<uint8_t> FfmpegDecode(const std::string& path, const std::string& pixel_format) {
  const auto run = RunProgram(FFMPEG_PROGRAM, {"-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo",
                                               "-pix_fmt", pixel_format, "-"});
  if (run.status != 0) return {};
  return std::vector<uint8_t>(run.out.begin(), run.out.end());
}

void FfmpegTestPicture(int width, int height, const std::string& path, bool raw) {
  std::vector<std::string> args = {"-v", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height),
                                   "-frames:v", "1"};
  // Has to come before the path, since ffmpeg applies output options to the output file that
  // follows them.
  if (raw) args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "yuv420p"});
  args.push_back(path);
  const auto run = RunProgram(FFMPEG_PROGRAM, args);
  if (run.status != 0) throw std::runtime_error("ffmpeg could not make " + path + ": " + run.err);
}

std::string FfprobeValue(const std::string& path, const std::string& entry) {
  const auto run = RunProgram(FFPROBE_PROGRAM, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                "stream=" + entry, "-of", "default=noprint_wrappers=1:nokey=1", path});
  // ffprobe ends the value with a line break, which would spoil an exact comparison.
  std::string value = run.out;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

// A code with bits outside the mask can never match, because the masked byte has lost those bits.
std::size_t FindStartCode(const std::vector<uint8_t>& bytes, uint8_t code, uint8_t mask, std::size_t from) {
  // Written as a sum so that fewer than four bytes end the loop at once; size() - 4 would wrap
  // around.
  for (std::size_t i = from; i + 4 <= bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && (bytes[i + 3] & mask) == code) return i;
  }
  return std::string::npos;
}

}  // namespace mirvane::test
