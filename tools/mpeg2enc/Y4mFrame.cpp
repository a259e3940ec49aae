/*
 * Turns a byte stream into one 4:2:0 frame, reading strictly forward and never seeking. The
 * signature and the rest of the header line come first, then the frame's own header line, then the
 * three planes back to back. The sizes parsed from the header decide how many bytes each plane
 * takes, so they are checked before a plane is read. Every failure leaves as a std::runtime_error.
 */
#include "mpeg2enc/Y4mFrame.h"

#include <sstream>
#include <stdexcept>

namespace tools {
namespace {

// A header line: up to the newline, at most `limit` bytes.
std::string ReadLine(std::istream& in, size_t limit, const char* what) {
  std::string line;
  char c = 0;
  while (in.get(c)) {
    // Tested before the limit, so a line of exactly `limit` bytes still passes when its newline
    // follows.
    if (c == '\n') return line;
    if (line.size() == limit) throw std::runtime_error(std::string("the ") + what + " is longer than " + std::to_string(limit) + " bytes");
    line.push_back(c);
  }
  throw std::runtime_error(std::string("the input ends inside the ") + what);
}

int PositiveNumber(const std::string& text, const std::string& tag) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The whole text must be digits that stoi used up: "25x" stops at 2 of 3 characters. Empty or
  // overflowing text leaves value at 0 and is refused by the second test.
  if (used != text.size() || value <= 0) throw std::runtime_error("the stream header's " + tag + " is not a positive number");
  return value;
}

void ReadPlane(std::istream& in, std::vector<uint8_t>& plane, size_t size) {
  plane.resize(size);
  in.read(reinterpret_cast<char*>(plane.data()), static_cast<std::streamsize>(size));
  // A short read shows only in gcount, as the plane already has its full size.
  if (static_cast<size_t>(in.gcount()) != size) throw std::runtime_error("the input ends inside the first frame");
}

}  // namespace

Y4mFrame ReadY4mFrame(std::istream& in) {
  // The signature first, so that another kind of input is named as such.
  char signature[10] = {};
  in.read(signature, sizeof signature);
  if (std::string(signature, static_cast<size_t>(in.gcount())) != "YUV4MPEG2 ")
    throw std::runtime_error("the input is not a YUV4MPEG2 stream");
  const std::string header = "YUV4MPEG2 " + ReadLine(in, 4096, "stream header");
  std::istringstream fields(header);
  std::string field;
  fields >> field;
  if (field != "YUV4MPEG2") throw std::runtime_error("the input is not a YUV4MPEG2 stream");
  Y4mFrame frame;
  // Tags may come in any order; unknown ones are skipped, and a repeated one overwrites the
  // earlier value.
  while (fields >> field) {
    const char tag = field[0];
    const std::string value = field.substr(1);
    if (tag == 'W') frame.width = PositiveNumber(value, "width");
    if (tag == 'H') frame.height = PositiveNumber(value, "height");
    if (tag == 'F') {
      const size_t colon = value.find(':');
      if (colon == std::string::npos) throw std::runtime_error("the stream header's frame rate has no ':'");
      const std::string num = value.substr(0, colon), den = value.substr(colon + 1);
      // 0:0 means "unknown".
      if (num != "0" || den != "0") {
        frame.rate_num = PositiveNumber(num, "frame rate");
        frame.rate_den = PositiveNumber(den, "frame rate");
      }
    }
    if (tag == 'C' && value.rfind("420", 0) != 0)
      throw std::runtime_error("the stream's chroma format is " + value + "; only 4:2:0 is taken");
  }
  if (frame.width == 0 || frame.height == 0) throw std::runtime_error("the stream header gives no width or height");
  // Bounds the luma plane to 16,777,216 bytes before anything is allocated for it.
  if (frame.width > 4096 || frame.height > 4096)
    throw std::runtime_error("the frame is " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                             "; at most 4096x4096 is encoded");
  const std::string frame_header = ReadLine(in, 4096, "frame header");
  if (frame_header.rfind("FRAME", 0) != 0) throw std::runtime_error("the stream has no frame");
  const size_t w = static_cast<size_t>(frame.width), h = static_cast<size_t>(frame.height);
  // Odd sides round up: a 5x3 frame has 3x2 chroma planes.
  const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  ReadPlane(in, frame.y, w * h);
  ReadPlane(in, frame.cb, cw * ch);
  ReadPlane(in, frame.cr, cw * ch);
  return frame;
}

}  // namespace tools
