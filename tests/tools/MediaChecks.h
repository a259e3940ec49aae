#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirvane::test {

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path);

// Names of the entries of a directory, sorted.
std::vector<std::string> DirectoryEntries(const std::string& dir);

// Peak signal-to-noise ratio of two equally long 8-bit sample sets, in dB;
// infinity when they are equal.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The first picture of a video file decoded by ffmpeg into raw samples of the
// pixel format (e.g. "bgr24", "yuv420p"); empty when ffmpeg fails.
std::vector<uint8_t> FfmpegDecode(const std::string& path, const std::string& pixel_format);

// One frame of ffmpeg's testsrc2 pattern at width × height written to `path`
// in the given format ("rawvideo" with -pix_fmt yuv420p, or an image file by
// its extension when `raw` is false).
void FfmpegTestPicture(int width, int height, const std::string& path, bool raw);

// A value of the first video stream as ffprobe reports it ("width",
// "r_frame_rate"...).
std::string FfprobeValue(const std::string& path, const std::string& entry);

// Offset of the first start code 00 00 01 `code` at or after `from` whose
// code byte ANDed with `mask` equals `code`, or npos.
std::size_t FindStartCode(const std::vector<uint8_t>& bytes, uint8_t code, uint8_t mask = 0xFF, std::size_t from = 0);

}  // namespace mirvane::test
